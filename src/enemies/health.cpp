#include "enemies/health.h"

#include "combat/player.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "presentation/audio_manager.h"

namespace emberfall {

void health::Fields(FieldList& f) {
  f.Add("addHealth", addHealth, kHealthRange);
  f.Add("goneRange", goneRange, kDistanceRange);
  f.Add("player", player);
}

void health::OnStart() { player = world().FindWithTag("Player"); }

void health::OnFrame() {
  // A pickup placed where no player was at its start step has nothing to measure against and stays.
  GameObject* p = player.get();
  if (p && Distance2D(game_object().transform().position(), p->transform().position()) > goneRange)
    world().Destroy(&game_object(), 1);
}

void health::OnTriggerEnter(Collider& other) {
  const std::string& tag = other.game_object().tag();
  if (tag == "Player") {
    PlaySound("CollectItem");
    // The cached player heals; when none was found at the start, the one touching it does.
    GameObject* p = player.get() ? player.get() : &other.game_object();
    if (auto* target = p->Get<Player>()) target->TakeHealth(addHealth);
    world().Destroy(&game_object());
  } else if (tag == "Wall") {
    world().Destroy(&game_object());  // landed on an obstacle
  }
}

}  // namespace emberfall
