#pragma once
// The behaviour of the physics demo scene (data/scenes/physics_demo.json): logs the contacts of
// its object, can push its body once at the start, burst on its first trigger entry, and spawn
// copies of a template now and then.

#include <unordered_map>

#include "platform/core/component.h"

namespace emberfall {

class PhysicsDemo : public Behaviour {
 public:
  /// push: impulse given to the object's body at the start; burstOnTrigger: destroy the object's
  /// root on the first trigger entry; spawn, spawnEvery: a template copied at the object's position
  /// every spawnEvery seconds.
  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionEnter(Collider& other) override;
  void OnCollisionExit(Collider& other) override;

  Vec2 push{0, 0};
  bool burstOnTrigger = false;
  Handle<GameObject> spawn;
  float spawnEvery = 1;

 private:
  std::unordered_map<uint32_t, int> stays_;  // steps spent in each trigger so far, by entity index
};

}  // namespace emberfall
