// The tutorial screen: topics, paging limits and the page texts and pictures.

#include "meta/how_to_play.h"

#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

// Builds a tutorial screen with three topic panels and three markers, then drives it in two ways.
// Paging and topic calls change the page counters and active flags at once, so those tests check
// them without running a frame. Texts and pictures are refreshed by the tick, so tests that read
// them call Frames first.
class Tutorial : public test::GameWorld {
 public:
  Tutorial() {
    GameObject* o = world->CreateObject("How To Play");
    h = world->AddComponent<HowToPlay>(*o);
    // Looping over the addresses of the fields fills the fields themselves. This has to come
    // before the wiring below, which copies the pointers.
    for (GameObject** p : {&wp, &dash, &explo, &markWp, &markDash, &markExplo})
      *p = world->CreateObject("panel", o);
    h->getUltWp = wp, h->getDash = dash, h->getExplo = explo;
    h->imgWhiteWp = markWp, h->imgWhiteDash = markDash, h->imgWhiteExplo = markExplo;
    h->ImageWp = world->AddComponent<Image>(*wp);
    h->textUltWp = world->AddComponent<Text>(*wp);
    h->ImageExplo = world->AddComponent<Image>(*explo);
    h->textExplo = world->AddComponent<Text>(*explo);
    // The list sizes match the paging limits: three pictures for wp pages 0 to 2, two for explo
    // pages 0 and 1.
    h->imgUltWp = {Sprite("tutorial_stack"), Sprite("tutorial_stack_full"), Sprite("tutorial_ult")};
    h->imgExplo = {Sprite("tutorial_kebal"), Sprite("tutorial_explosion")};
  }
  /// Which of the six panels and markers are shown, in the order wp, dash, explo, their markers.
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (GameObject* o : {wp, dash, explo, markWp, markDash, markExplo}) out.push_back(o->active_self());
    return out;
  }

  HowToPlay* h = nullptr;
  GameObject *wp = nullptr, *dash = nullptr, *explo = nullptr;
  GameObject *markWp = nullptr, *markDash = nullptr, *markExplo = nullptr;
};

TEST(HowToPlayTest, PagingStopsAtBothEnds) {
  Tutorial t;
  t.h->previousWp();
  EXPECT_EQ(t.h->wpUrutan, 0);
  // More calls than there are pages: the counter goes 1, 2, 2, 2 and does not wrap to 0.
  for (int i = 0; i < 4; ++i) t.h->nextWp();
  EXPECT_EQ(t.h->wpUrutan, 2);
  t.h->previousExplo();
  EXPECT_EQ(t.h->ExploUrutan, 0);
  for (int i = 0; i < 3; ++i) t.h->nextExplo();
  EXPECT_EQ(t.h->ExploUrutan, 1);
  t.h->previousExplo();
  EXPECT_EQ(t.h->ExploUrutan, 0);
}

TEST(HowToPlayTest, EachTopicShowsItsPanelAndMarkerAndStartsAtPageZero) {
  Tutorial t;
  // Moves both topics off page 0 (wp to 2, explo to 1), so that a reset by the show calls can be
  // told from a counter that never moved.
  t.h->nextWp(), t.h->nextWp(), t.h->nextExplo();
  t.h->showWp();
  EXPECT_EQ(t.h->wpUrutan, 0);
  EXPECT_EQ(t.Shown(), (std::vector<bool>{true, false, false, true, false, false}));
  t.h->showDash();
  EXPECT_EQ(t.Shown(), (std::vector<bool>{false, true, false, false, true, false}));
  EXPECT_EQ(t.h->ExploUrutan, 1);  // the dash topic has no pages and touches none
  t.h->showExplo();
  EXPECT_EQ(t.h->ExploUrutan, 0);
  EXPECT_EQ(t.Shown(), (std::vector<bool>{false, false, true, false, false, true}));
}

TEST(HowToPlayTest, EveryTickShowsTheCurrentPagesOfBothTopics) {
  Tutorial t;
  // clang-format off
  struct Page { int wp, explo; const char* wpText; const char* exploText; };
  // Explo has only two pages, so the third row repeats its page 1 while wp goes on to page 2.
  const Page pages[] = {
      {0, 0, "Loot the weapon and collect stack on your weapon",
             "Loot the skill explosion in the field then you can use it by pressing once to use the invulnerable skill."},
      {1, 1, "After weapon stack full you can use your weapon skill",
             "Then press again to use the skill explosion (the longer the skill is held the smaller the resulting explosion)"},
      {2, 1, "and you have succeeded in bring out your weapon skills",
             "Then press again to use the skill explosion (the longer the skill is held the smaller the resulting explosion)"},
  };
  // clang-format on
  t.explo->SetActive(false);  // hidden topics are refreshed as well
  for (const Page& p : pages) {
    // Sets the counters directly, so this test depends on the tick alone and not on the paging
    // methods.
    t.h->wpUrutan = p.wp, t.h->ExploUrutan = p.explo;
    t.Frames(1);
    EXPECT_EQ(t.h->textUltWp->text, p.wpText);
    EXPECT_EQ(t.h->textExplo->text, p.exploText);
    EXPECT_EQ(t.h->ImageWp->sprite, t.h->imgUltWp[p.wp]);
    EXPECT_EQ(t.h->ImageExplo->sprite, t.h->imgExplo[p.explo]);
  }
}

TEST(HowToPlayTest, APageOutsideTheTopicChangesNothing) {
  Tutorial t;
  t.Frames(1);
  // One past the last wp page and one before the first explo page, which covers both ends of the
  // range.
  t.h->wpUrutan = 3, t.h->ExploUrutan = -1;
  // Marker texts replace what the first frame wrote; if the tick wrote any page, they would be
  // lost.
  t.h->textUltWp->text = "kept", t.h->textExplo->text = "kept too";
  t.Frames(1);
  EXPECT_EQ(t.h->textUltWp->text, "kept");
  EXPECT_EQ(t.h->textExplo->text, "kept too");
}

}  // namespace
}  // namespace emberfall
