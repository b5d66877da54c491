/*
 * Keeps a page number for the weapon topic and another for the explosion topic, and turns both
 * into a picture and a text every frame. The show methods switch which topic's objects are active
 * and put a paged topic back on page 0. The next and previous methods only change a number;
 * OnFrame carries the change to the screen.
 */
#include "meta/how_to_play.h"

#include <algorithm>
#include <initializer_list>

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

// Hides before it shows, so an object named in both lists ends up active. Null entries are
// skipped.
void Show(std::initializer_list<GameObject*> shown, std::initializer_list<GameObject*> hidden) {
  for (GameObject* o : hidden)
    if (o) o->SetActive(false);
  for (GameObject* o : shown)
    if (o) o->SetActive(true);
}

}  // namespace

void HowToPlay::Fields(FieldList& f) {
  f.Add("imgUltWp", imgUltWp);
  f.Add("getUltWp", getUltWp);
  f.Add("ImageWp", ImageWp);
  f.Add("textUltWp", textUltWp);
  f.Add("wpUrutan", wpUrutan);
  f.Add("getDash", getDash);
  f.Add("imgExplo", imgExplo);
  f.Add("getExplo", getExplo);
  f.Add("ImageExplo", ImageExplo);
  f.Add("textExplo", textExplo);
  f.Add("ExploUrutan", ExploUrutan);
  f.Add("imgWhiteWp", imgWhiteWp);
  f.Add("imgWhiteDash", imgWhiteDash);
  f.Add("imgWhiteExplo", imgWhiteExplo);
}

void HowToPlay::OnFrame() {
  if (wpUrutan >= 0 && wpUrutan <= 2) {
    // The picture list can be shorter than the text table, so its size is checked separately: with
    // two pictures, page 2 changes the text but keeps the picture shown before.
    if (ImageWp && static_cast<size_t>(wpUrutan) < imgUltWp.size()) ImageWp->sprite = imgUltWp[wpUrutan];
    if (textUltWp) textUltWp->text = kWpTexts[wpUrutan];
  }
  if (ExploUrutan >= 0 && ExploUrutan <= 1) {
    if (ImageExplo && static_cast<size_t>(ExploUrutan) < imgExplo.size())
      ImageExplo->sprite = imgExplo[ExploUrutan];
    if (textExplo) textExplo->text = kExploTexts[ExploUrutan];
  }
}

void HowToPlay::showWp() {
  wpUrutan = 0;
  Show({getUltWp.get(), imgWhiteWp.get()},
       {getExplo.get(), getDash.get(), imgWhiteDash.get(), imgWhiteExplo.get()});
}

void HowToPlay::showDash() {
  Show({getDash.get(), imgWhiteDash.get()},
       {getExplo.get(), getUltWp.get(), imgWhiteExplo.get(), imgWhiteWp.get()});
}

void HowToPlay::showExplo() {
  ExploUrutan = 0;
  Show({getExplo.get(), imgWhiteExplo.get()},
       {getUltWp.get(), getDash.get(), imgWhiteDash.get(), imgWhiteWp.get()});
}

// Paging stops at the ends instead of wrapping: on page 2, min(3, 2) stays 2.
void HowToPlay::nextWp() { wpUrutan = std::min(wpUrutan + 1, 2); }
void HowToPlay::previousWp() { wpUrutan = std::max(wpUrutan - 1, 0); }
void HowToPlay::nextExplo() { ExploUrutan = std::min(ExploUrutan + 1, 1); }
void HowToPlay::previousExplo() { ExploUrutan = std::max(ExploUrutan - 1, 0); }

}  // namespace emberfall
