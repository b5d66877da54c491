/*
 * Ties keys to doors by polling: a touched key only acts on the player and removes itself, and the
 * manager notices the emptied slot in its frame step. No call passes between the two.
 */
#include "levels/key_manager.h"

#include "combat/player.h"
#include "levels/turn_on_enemy.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"

namespace emberfall {

void keyManager::Fields(FieldList& f) {
  f.Add("key", key);
  f.Add("pintu", pintu);
}

void keyManager::OnFrame() {
  // A list shorter than three reads as empty slots; the static handle gives the returned reference
  // something that outlives the call.
  auto at = [](const std::vector<Handle<GameObject>>& list, int i) -> const Handle<GameObject>& {
    static const Handle<GameObject> none;
    return i < static_cast<int>(list.size()) ? list[i] : none;
  };
  for (int i = 0; i < 3; ++i) {
    if (SlotEmpty(at(pintu, i))) continue;
    if (SlotEmpty(at(key, i))) SetSpriteColor(at(pintu, i).get(), {0, 1, 0.1219079f, 1});
    // A door with a requested removal already counts as empty, so later turns of the outer loop
    // skip it.
    if (SlotEmpty(at(key, 0)) && SlotEmpty(at(key, 1)) && SlotEmpty(at(key, 2)))
      for (int d = 0; d < 3; ++d)
        if (!SlotEmpty(at(pintu, d))) world().Destroy(at(pintu, d).get());
  }
}

void Key::Fields(FieldList& f) { f.Add("centerPlace", centerPlace); }

void Key::OnTriggerEnter(Collider& other) {
  GameObject& toucher = other.game_object();
  if (toucher.tag() != "Player") return;
  if (auto* p = toucher.Get<Player>()) p->TakeHealth(100);
  if (GameObject* spot = centerPlace.get()) {
    const Vec3 to = spot->transform().position();
    // The body carries the player: move it, so the next physics step does not put it back.
    if (auto* body = toucher.Get<Body>()) body->SetPosition({to.x, to.y});
    toucher.transform().set_position(to);
  }
  world().Destroy(&game_object());
}

}  // namespace emberfall
