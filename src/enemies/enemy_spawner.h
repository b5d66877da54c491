#pragma once
// Keeps the open arena populated: while the player is alive, places a random enemy rig on a
// circle around the player at a fixed interval, up to a cap on the ranged and drill enemies
// alive. The interval alternates between a normal phase and a short crazy phase, which is
// announced by an alarm and shown by the picture of nine arena sprites. Every bought weapon
// upgrade shortens the normal interval; the resulting difficulty is shown once as a HUD text.

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace emberfall {

class SpriteRenderer;
class Text;

class EnemySpawner : public Behaviour {
 public:
  std::vector<Handle<SpriteRenderer>> spriteRenderer;  // entries 0..8 mark the phase
  Sprite newSprite;                                    // shown during the crazy phase
  Sprite oldSprite;                                    // shown during the normal phase
  float spawnRadius = 7;
  /// The interval in force; each wait reads it when the wait begins.
  float delayTimeSpawn = 1.5f;
  float normalDelayTimeSpawn = 0;  // delayTimeSpawn as the start step left it
  float loopTimeA = 0;             // time left in the normal phase
  float delayWaktuSpawnGila = 10;  // length of the normal phase
  float crazyDelayTimeSpawn = 0.5f;
  float loopTimeB = 0;            // time left in the crazy phase
  float durasiSpawnMenggila = 4;  // length of the crazy phase
  Handle<Text> txtDificulty;
  int banyaknyaSpawn = 0;                 // no spawn while this many "Enemy" + "Enemy2" are alive
  std::vector<Handle<GameObject>> enemy;  // enemy rig templates, equally likely

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  Sequence SpawnEnemy();
  void ShowPhase(const Sprite& sprite);
};

/// The pressure of a run that builds: from the first frame the player is alive, over `rampTime`
/// seconds of the game clock (counted only while a player is alive), the spawner's cap grows
/// from `startCap` to `endCap` and both its intervals shrink to `endIntervalFactor` of what
/// they were at the first frame (the upgrade rule already applied). Then they stay there.
class DifficultyCurve : public Behaviour {
 public:
  Handle<EnemySpawner> spawner;
  float rampTime = 180;
  int startCap = 6;
  int endCap = 16;
  float endIntervalFactor = 0.5f;
  /// Seconds of the run counted so far.
  float runTime = 0;

  void Fields(FieldList& f) override;
  void OnFrame() override;
  /// How far along the ramp a run of `seconds` is, 0 to 1.
  float Progress(float seconds) const;

 private:
  bool started_ = false;
  float base_interval_ = 0, base_crazy_interval_ = 0;
};

/// The spawn interval after the upgrade rule: 0.04 s off for every bought level, each upgrade
/// slot 1..6 counting at most 5 levels; missing slots count as 0. Subtracted one level at a
/// time in float, so the result matches the game's own rounding exactly.
float ReducedSpawnInterval(float interval, const std::vector<int>& quantityUpdate);

/// "Difficulty: Easy" from 1.8 s up, "Difficulty: Normal" from 1.4 s up, else "Difficulty: Hard".
std::string DifficultyText(float interval);

}  // namespace emberfall
