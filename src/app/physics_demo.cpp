/*
 * Logs an object's trigger and collision contacts, and acts on its fields at the start and on
 * trigger entry. Each trigger entry starts a step count under the other collider's entity index,
 * stay calls raise it, and the exit reports and removes it.
 */
#include "app/physics_demo.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"

namespace emberfall {
namespace {

void Say(const Behaviour& self, const char* what, const Collider& other, const std::string& tail = "") {
  LogInfo(self.game_object().name() + ": " + what + " " + other.game_object().name() + tail);
}

}  // namespace

void PhysicsDemo::Fields(FieldList& f) {
  f.Add("push", push);
  f.Add("burstOnTrigger", burstOnTrigger);
  f.Add("spawn", spawn);
  f.Add("spawnEvery", spawnEvery);
}

void PhysicsDemo::OnStart() {
  if (Body* body = game_object().Get<Body>(); body && push != Vec2(0, 0)) body->AddImpulse(push);
  if (spawn && spawnEvery > 0) {
    // The first copy comes after one full interval, not at once. The position is read at each
    // call, so copies appear wherever the object has moved to.
    world().InvokeRepeating(
        *this, [this] { world().Spawn(*spawn, game_object().transform().position(), kIdentityRotation); },
        spawnEvery, spawnEvery);
  }
}

void PhysicsDemo::OnTriggerEnter(Collider& other) {
  Say(*this, "trigger enter", other);
  // Entering again restarts the count: an entry, three stays and an exit log "after 3 steps
  // inside".
  stays_[other.entity_index()] = 0;
  if (burstOnTrigger) world().Destroy(&game_object().root());
}

void PhysicsDemo::OnTriggerStay(Collider& other) { ++stays_[other.entity_index()]; }

void PhysicsDemo::OnTriggerExit(Collider& other) {
  auto it = stays_.find(other.entity_index());
  // An exit with no recorded entry reports 0 steps.
  const int steps = it == stays_.end() ? 0 : it->second;
  if (it != stays_.end()) stays_.erase(it);
  Say(*this, "trigger exit", other, " after " + std::to_string(steps) + " steps inside");
}

void PhysicsDemo::OnCollisionEnter(Collider& other) { Say(*this, "collision enter", other); }

void PhysicsDemo::OnCollisionExit(Collider& other) { Say(*this, "collision exit", other); }

}  // namespace emberfall
