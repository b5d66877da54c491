#include "app/type_setup.h"

#include "app/physics_demo.h"
#include "combat/bullet.h"
#include "combat/health_bar.h"
#include "combat/laser.h"
#include "combat/level_manager.h"
#include "combat/particle_fire.h"
#include "combat/player.h"
#include "combat/shooting.h"
#include "combat/stack_weapon_bar.h"
#include "combat/text_damage_handler2.h"
#include "combat/weapon.h"
#include "combat/weapon_pick_up.h"
#include "combat/weapon_spawner.h"
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "enemies/enemy_spawner.h"
#include "enemies/health.h"
#include "enemies/item_spawner.h"
#include "enemies/lava.h"
#include "enemies/path_enemies.h"
#include "enemies/wall.h"
#include "enemies/wall_spawner.h"
#include "meta/admob_ads.h"
#include "meta/game_managers.h"
#include "meta/main_menu.h"
#include "meta/pause_menu.h"
#include "platform/core/type_registry.h"
#include "presentation/audio_manager.h"
#include "presentation/bilboard.h"
#include "presentation/camera_shake.h"
#include "presentation/game_assets.h"
#include "presentation/sound_demo.h"
#include "skills/skill.h"

namespace emberfall {
namespace {

void RegisterPresentationTypes(TypeRegistry& r) {
  r.Register<AudioManager>("AudioManager");
  r.Register<bilboard>("bilboard");
  r.Register<CameraShake>("CameraShake");
  r.Register<GameAssets>("GameAssets");
  r.Register<SoundDemo>("SoundDemo");
  r.Operation<SoundDemo>("PlayPressed", &SoundDemo::PlayPressed);
  r.Operation<SoundDemo>("NextPage", &SoundDemo::NextPage);
  r.Operation<SoundDemo>("PreviousPage", &SoundDemo::PreviousPage);
  r.Operation<SoundDemo>("ShowSamples", &SoundDemo::ShowSamples);
  r.Operation<SoundDemo>("ShowAssets", &SoundDemo::ShowAssets);
  r.Operation<SoundDemo>("BackToMenu", &SoundDemo::BackToMenu);
}

void RegisterMetaTypes(TypeRegistry& r) {
  r.Register<GameManagers>("GameManagers");
  r.Operation<GameManagers>("AudioBtn", &GameManagers::AudioBtn);
  r.Operation<GameManagers>("SavePlayer", &GameManagers::SavePlayer);
  r.Operation<GameManagers>("LoadPlayer", &GameManagers::LoadPlayer);
  r.Register<MainMenu>("MainMenu");
  r.Operation<MainMenu>("PlayGame", &MainMenu::PlayGame);
  r.Operation<MainMenu>("QuitGame", &MainMenu::QuitGame);
  r.Register<PauseMenu>("PauseMenu");
  r.Operation<PauseMenu>("Resume", &PauseMenu::Resume);
  r.Operation<PauseMenu>("Pause", &PauseMenu::Pause);
  r.Operation<PauseMenu>("PlayAgin", &PauseMenu::PlayAgin);
  r.Operation<PauseMenu>("PlayAginADS", &PauseMenu::PlayAginADS);
  r.Operation<PauseMenu>("GetCoinsADS", &PauseMenu::GetCoinsADS);
  r.Operation<PauseMenu>("LoadMenu", &PauseMenu::LoadMenu);
  r.Operation<PauseMenu>("QuitGame", &PauseMenu::QuitGame);
  r.Register<AdmobAds>("AdmobAds");
}

void RegisterCombatTypes(TypeRegistry& r) {
  r.Register<Player>("Player");
  r.Register<LevelManager>("LevelManager");
  r.Register<HealthBar>("HealthBar");
  r.Register<StackWeaponBar>("StackWeaponBar");
  r.Register<StackWeapon>("StackWeapon");
  r.Register<shooting>("shooting");
  r.Operation<shooting>("UltWp", &shooting::UltWp);
  r.Operation<shooting>("PressSkill", &shooting::PressSkill);
  r.Operation<shooting>("ShootWp", &shooting::ShootWp);
  r.Register<bullet>("bullet");
  r.Register<TextDamageHandler2>("TextDamageHandler2");
  r.Register<TextDamageHandler>("TextDamageHandler");
  r.Register<particleFire>("particleFire");
  r.Register<Laser>("Laser");
  r.Register<LasserBullet>("LasserBullet");
  r.Register<WeaponPickUp>("WeaponPickUp");
  r.Register<WeaponSpawner>("WeaponSpawner");
  r.RegisterRecord<Weapon>("Weapon");
  r.RegisterRecord<Skill>("Skill");
}

void RegisterEnemyTypes(TypeRegistry& r) {
  r.Register<Enemy>("Enemy");
  r.Register<EnemyBullet>("EnemyBullet");
  r.Register<Enemy2>("Enemy2");
  r.Register<EnemyBor>("EnemyBor");
  r.Register<Lava>("Lava");
  r.Register<Wall>("Wall");
  r.Register<WallSpawner>("WallSpawner");
  r.Register<ItemSpawner>("ItemSpawner");
  r.Register<EnemySpawner>("EnemySpawner");
  r.Register<health>("health");
  r.Register<EnemyPatchfinder>("EnemyPatchfinder");
  r.Register<EnemyAI>("EnemyAI");
  r.Register<EnemyGFX>("EnemyGFX");
  r.Register<EnemyPatrol>("EnemyPatrol");
}

}  // namespace

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& registry = TypeRegistry::Get();
  RegisterPlatformTypes(registry);
  RegisterPresentationTypes(registry);
  RegisterMetaTypes(registry);
  RegisterCombatTypes(registry);
  RegisterEnemyTypes(registry);
  registry.Register<PhysicsDemo>("PhysicsDemo");
}

}  // namespace emberfall
