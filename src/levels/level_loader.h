#pragma once
// Leaving a level: the scene change zone takes the player who presses Space in it (with more
// than one kill in the run) out of the scene, and the loader plays the transition and loads the
// next scene after `transitionTime`.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace emberfall {

class Animator;

class LevelLoader : public Behaviour {
 public:
  Handle<Animator> transition;
  float transitionTime = 1;
  int indexScene = 0;

  void Fields(FieldList& f) override;
  /// Starts the timed load of `indexScene`.
  void LoadNextLevel();
  /// The transition's "Start", the wait of `transitionTime`, then the load of `levelIndex`.
  Sequence LoadLevel(int levelIndex);
};

class ZoneChangeScene : public Behaviour {
 public:
  Handle<LevelLoader> lvlLoader;
  bool playerChangeScene = false;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnTriggerStay(Collider& other) override;
};

}  // namespace emberfall
