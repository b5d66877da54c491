/*
 * Leads from a key press in the zone to a scene change: the zone checks the player and the kill
 * count, then hands over to the loader, whose sequence does the waiting and the load.
 */
#include "levels/level_loader.h"

#include "combat/level_manager.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"

namespace emberfall {

void LevelLoader::Fields(FieldList& f) {
  f.Add("transition", transition);
  f.Add("transitionTime", transitionTime, kSecondsRange);
  f.Add("indexScene", indexScene, Range{0, 1000});
}

void LevelLoader::LoadNextLevel() { world().StartSequence(*this, LoadLevel(indexScene)); }

Sequence LevelLoader::LoadLevel(int levelIndex) {
  if (Animator* a = transition.get()) a->SetTrigger("Start");
  // The wait and the load go ahead even without an animator.
  co_await Wait(transitionTime);
  world().LoadScene(levelIndex);
}

void ZoneChangeScene::Fields(FieldList& f) {
  f.Add("lvlLoader", lvlLoader);
  f.Add("playerChangeScene", playerChangeScene);
}

void ZoneChangeScene::OnStart() { playerChangeScene = false; }

void ZoneChangeScene::OnTriggerStay(Collider& other) {
  GameObject& toucher = other.game_object();
  if (toucher.tag() != "Player" || !world().input().GetKeyDown("Space")) return;
  LevelManager* run = LevelManager::lvlmanager.get();
  // One kill is still refused; two are enough.
  if (!run || run->point <= 1) return;
  playerChangeScene = true;
  toucher.SetActive(false);
  if (LevelLoader* loader = lvlLoader.get()) loader->LoadNextLevel();
}

}  // namespace emberfall
