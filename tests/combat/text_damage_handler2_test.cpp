// Floating damage numbers: style, drawing order, hold, rise and fade, pause.

#include "combat/text_damage_handler2.h"

#include <gtest/gtest.h>

#include "platform/render/text_mesh.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

// Creates damage numbers from the real template and follows them through their short life, at 60
// frames a second. Create returns the component, whose text, colour and object the tests then
// read. A number stands still for half a second, then rises and fades until its object is
// destroyed, so a raw pointer to it is good only until then.
class DamageNumberTest : public ::testing::Test {
 protected:
  // The default position has a z of 7 so that dropping z can be seen.
  TextDamageHandler2* Create(int damage, bool critical, Vec3 at = {2, 3, 7}) {
    GameObject* t = game_.loader->Template(*game_.world, "DamageText");
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_NE(t, nullptr);
    return TextDamageHandler2::Create(t, at, damage, critical);
  }
  test::GameWorld game_;
};

TEST_F(DamageNumberTest, NormalAndCriticalStyles) {
  struct Case {
    int damage;
    bool critical;
    const char* text;
    float size;
    const char* colour;
  };
  for (const Case c : {Case{20, false, "-20", 5, "#FFBA00"}, Case{40, true, "-40", 8, "#FF0100"},
                       Case{0, false, "-0", 5, "#FFBA00"}}) {
    TextMesh* text = Create(c.damage, c.critical)->textMesh.get();
    ASSERT_NE(text, nullptr);
    Color expected;
    ASSERT_TRUE(ParseHexColor(c.colour, expected));
    EXPECT_EQ(text->text, c.text);
    EXPECT_FLOAT_EQ(text->fontSize, c.size);
    EXPECT_EQ(text->color, expected);
  }
}

TEST_F(DamageNumberTest, NumbersMadeTogetherGetConsecutiveDrawingOrders) {
  TextMesh* a = Create(1, false)->textMesh.get();
  TextMesh* b = Create(2, false)->textMesh.get();
  // Compares the two orders with each other, so numbers made earlier do not matter.
  EXPECT_EQ(b->sortingOrder, a->sortingOrder + 1);
}

TEST_F(DamageNumberTest, HoldsHalfASecondThenRisesFadesAndGoes) {
  TextDamageHandler2* n = Create(5, false);
  // Outlives the number: it turns false on destruction, when n may no longer be used.
  Handle<GameObject> object = &n->game_object();
  EXPECT_EQ(object->transform().position(), Vec3(2, 3, 0)) << "z is dropped";
  // 29 frames is just under the half second; 6 more reach about 0.58 s, and the last 40 about 1.25
  // s.
  game_.Frames(29);
  EXPECT_EQ(object->transform().position(), Vec3(2, 3, 0));
  EXPECT_FLOAT_EQ(n->textColor.a, 1);
  game_.Frames(6);
  EXPECT_GT(object->transform().position().y, 3);
  EXPECT_LT(n->textColor.a, 1);
  game_.Frames(40);
  EXPECT_FALSE(object) << "gone about a second after it appeared";
}

TEST_F(DamageNumberTest, APausedGameFreezesNumbers) {
  TextDamageHandler2* n = Create(5, false);
  // About 0.67 s, in the middle of the rise, where both position and alpha would still be
  // changing.
  game_.Frames(40);
  const Vec3 at = n->game_object().transform().position();
  const float alpha = n->textColor.a;
  game_.world->clock().time_scale = 0;
  // Two seconds would be more than enough to remove a number that was not frozen.
  game_.Frames(120);
  EXPECT_EQ(n->game_object().transform().position(), at);
  EXPECT_FLOAT_EQ(n->textColor.a, alpha);
}

}  // namespace
}  // namespace emberfall
