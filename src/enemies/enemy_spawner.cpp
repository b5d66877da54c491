#include "enemies/enemy_spawner.h"

#include "meta/game_managers.h"
#include "platform/core/log.h"
#include "platform/core/random_spawn.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "presentation/audio_manager.h"

namespace emberfall {

namespace {
constexpr size_t kArenaSprites = 9;
constexpr int kUpgradeSlots = 6;
constexpr int kUpgradeLevels = 5;
constexpr float kStepPerLevel = 0.04f;
}  // namespace

float ReducedSpawnInterval(float interval, const std::vector<int>& quantityUpdate) {
  for (int i = 1; i <= kUpgradeSlots; ++i) {
    const int level = i < static_cast<int>(quantityUpdate.size()) ? quantityUpdate[i] : 0;
    for (int l = 1; l <= kUpgradeLevels; ++l)
      if (level >= l) interval -= kStepPerLevel;
  }
  return interval;
}

std::string DifficultyText(float interval) {
  if (interval >= 1.8f) return "Difficulty: Easy";
  if (interval >= 1.4f) return "Difficulty: Normal";
  return "Difficulty: Hard";
}

void EnemySpawner::Fields(FieldList& f) {
  f.Add("spriteRenderer", spriteRenderer);
  f.Add("newSprite", newSprite);
  f.Add("oldSprite", oldSprite);
  f.Add("spawnRadius", spawnRadius, kDistanceRange);
  f.Add("delayTimeSpawn", delayTimeSpawn, kSecondsRange);
  f.Add("normalDelayTimeSpawn", normalDelayTimeSpawn, kSecondsRange);
  f.Add("loopTimeA", loopTimeA, kSecondsRange);
  f.Add("delayWaktuSpawnGila", delayWaktuSpawnGila, kSecondsRange);
  f.Add("crazyDelayTimeSpawn", crazyDelayTimeSpawn, kSecondsRange);
  f.Add("loopTimeB", loopTimeB, kSecondsRange);
  f.Add("durasiSpawnMenggila", durasiSpawnMenggila, kSecondsRange);
  f.Add("txtDificulty", txtDificulty);
  f.Add("banyaknyaSpawn", banyaknyaSpawn, kCountRange);
  f.Add("enemy", enemy);
}

void EnemySpawner::OnStart() {
  // The upgrade levels come fresh from the save file. Without the save data holder (a scene
  // started on its own) no upgrade counts and the authored interval stands.
  if (GameManagers* gm = GameManagers::GMManagers.get()) {
    gm->LoadPlayer();
    delayTimeSpawn = ReducedSpawnInterval(delayTimeSpawn, gm->quantityUpdate);
  }
  if (Text* text = txtDificulty.get()) text->text = DifficultyText(delayTimeSpawn);
  // The first spawn check runs right here, with the reduced interval.
  world().StartSequence(*this, SpawnEnemy());
  normalDelayTimeSpawn = delayTimeSpawn;
  loopTimeA = delayWaktuSpawnGila;
  loopTimeB = durasiSpawnMenggila;
}

void EnemySpawner::ShowPhase(const Sprite& sprite) {
  // Fewer than nine authored renderers, or a missing one, is an authoring error: the rest
  // still change.
  for (size_t i = 0; i < kArenaSprites && i < spriteRenderer.size(); ++i)
    if (SpriteRenderer* r = spriteRenderer[i].get()) r->sprite = sprite;
}

void EnemySpawner::OnFrame() {
  const float dt = world().clock().delta;
  if (loopTimeA > 0) {
    ShowPhase(oldSprite);
    delayTimeSpawn = normalDelayTimeSpawn;
    loopTimeA -= dt;
    return;
  }
  if (loopTimeB <= 0) {
    // One frame between cycles; the next frame is in the normal phase again.
    loopTimeA = delayWaktuSpawnGila;
    loopTimeB = durasiSpawnMenggila;
    return;
  }
  ShowPhase(newSprite);
  delayTimeSpawn = crazyDelayTimeSpawn;
  loopTimeB -= dt;
  // The alarm is asked for on every frame inside a window; each request restarts the sound.
  if (loopTimeB >= 5.9f && loopTimeB <= 6.f) {
    PlaySound("AlarmModeRame");
    LogInfo("1");
  }
  if (loopTimeB >= 3.9f && loopTimeB <= 4.f) {
    PlaySound("AlarmModeRame");
    LogInfo("2");
  }
  if (loopTimeB >= 1.9f && loopTimeB <= 2.f) {
    PlaySound("AlarmModeRame");
    LogInfo("3");
  }
}

Sequence EnemySpawner::SpawnEnemy() {
  if (GameObject* p = world().FindWithTag("Player")) {
    const Vec3 spot = RandomPointOnCircle(p->transform().position(), spawnRadius);
    // Only ranged and drill enemies count against the cap.
    const size_t alive = world().FindAllWithTag("Enemy").size() + world().FindAllWithTag("Enemy2").size();
    if (static_cast<int>(alive) < banyaknyaSpawn)
      if (GameObject* t = PickTemplate(enemy); t && RoomToSpawn(world(), *t))
        world().Spawn(*t, spot, kIdentityRotation);
  }
  // Read as the wait begins: a phase change during the wait does not shorten or lengthen it.
  co_await Wait(delayTimeSpawn);
  world().StartSequence(*this, SpawnEnemy());
}

// ---- DifficultyCurve ----

void DifficultyCurve::Fields(FieldList& f) {
  f.Add("spawner", spawner);
  f.Add("rampTime", rampTime, kSecondsRange);
  f.Add("startCap", startCap, kCountRange);
  f.Add("endCap", endCap, kCountRange);
  f.Add("endIntervalFactor", endIntervalFactor, kUnitRange);
  f.Add("runTime", runTime, kSecondsRange);
}

float DifficultyCurve::Progress(float seconds) const {
  if (!(rampTime > 0)) return 1;
  return std::clamp(seconds / rampTime, 0.0f, 1.0f);
}

void DifficultyCurve::OnFrame() {
  EnemySpawner* s = spawner.get();
  if (!s || !world().FindWithTag("Player")) return;
  if (!started_) {
    // The spawner's own start step has run by now (it runs before any frame tick).
    started_ = true;
    base_interval_ = s->normalDelayTimeSpawn;
    base_crazy_interval_ = s->crazyDelayTimeSpawn;
  } else {
    runTime += world().clock().delta;
  }
  const float k = Progress(runTime);
  s->banyaknyaSpawn = static_cast<int>(std::lround(startCap + (endCap - startCap) * k));
  const float factor = 1 + (endIntervalFactor - 1) * k;
  s->normalDelayTimeSpawn = base_interval_ * factor;
  s->crazyDelayTimeSpawn = base_crazy_interval_ * factor;
}

}  // namespace emberfall
