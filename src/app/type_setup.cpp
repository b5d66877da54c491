/*
 * Fills the process-wide TypeRegistry with the names under which components, records and their
 * callable operations can be found at run time. RegisterAllTypes is the entry point: it passes the
 * one registry to a function per group, and a static flag makes later calls do nothing. It has to
 * run before anything looks a type up by name, which is why RunSim calls it before it builds a
 * world. The strings are a contract of their own: the compiler checks the classes and method
 * pointers, but not that a string still matches the code that searches for it.
 */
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
#include "levels/boss.h"
#include "levels/key_manager.h"
#include "levels/level_loader.h"
#include "levels/room_boss_script.h"
#include "levels/turn_on_enemy.h"
#include "meta/admob_ads.h"
#include "meta/game_managers.h"
#include "meta/how_to_play.h"
#include "meta/main_menu.h"
#include "meta/menu_cam.h"
#include "meta/menu_navigation.h"
#include "meta/menu_screens.h"
#include "meta/parallax.h"
#include "meta/pause_menu.h"
#include "meta/settings_menu.h"
#include "meta/shop_manager2.h"
#include "meta/shop_manager_script.h"
#include "platform/core/type_registry.h"
#include "presentation/audio_manager.h"
#include "presentation/bilboard.h"
#include "presentation/camera_shake.h"
#include "presentation/game_assets.h"
#include "presentation/movement_joystick.h"
#include "presentation/sound_demo.h"
#include "presentation/touch_joystick_rotation.h"
#include "presentation/touch_sticks.h"
#include "skills/sentuh_collider_ini_destroy.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "skills/skill_kebal.h"
#include "skills/skill_ledakan.h"
#include "skills/take_skill_dash.h"

namespace emberfall {
namespace {

// In this and the following groups, an Operation line comes after the Register line of the same
// class. Keep that order when adding one, so that the type is there when the operation is attached
// to it.
void RegisterPresentationTypes(TypeRegistry& r) {
  r.Register<AudioManager>("AudioManager");
  r.Register<bilboard>("bilboard");
  r.Register<CameraShake>("CameraShake");
  r.Register<GameAssets>("GameAssets");
  r.Register<TouchJoystickRotation>("TouchJoystickRotation");
  r.Register<movementJoystick>("movementJoystick");
  r.Register<TouchSticks>("TouchSticks");
  r.Register<movementControler>("movementControler");
  r.Register<SoundDemo>("SoundDemo");
  // An operation ties a string to a member function. Renaming the method breaks the build here,
  // while changing only the string compiles and fails later, at the lookup.
  r.Operation<SoundDemo>("PlayPressed", &SoundDemo::PlayPressed);
  r.Operation<SoundDemo>("NextPage", &SoundDemo::NextPage);
  r.Operation<SoundDemo>("PreviousPage", &SoundDemo::PreviousPage);
  r.Operation<SoundDemo>("ShowSamples", &SoundDemo::ShowSamples);
  r.Operation<SoundDemo>("ShowAssets", &SoundDemo::ShowAssets);
  r.Operation<SoundDemo>("BackToMenu", &SoundDemo::BackToMenu);
}

void RegisterMetaTypes(TypeRegistry& r) {
  // DumpState finds its "save" section by this exact name; with another string FirstNamed returns
  // nullptr and the section becomes null without an error.
  r.Register<GameManagers>("GameManagers");
  r.Operation<GameManagers>("AudioBtn", &GameManagers::AudioBtn);
  r.Operation<GameManagers>("SavePlayer", &GameManagers::SavePlayer);
  // Called by name from DumpState to refresh the save data before coins and the other fields are
  // read. Under another string the lookup would miss, the reload would be skipped and the dump
  // would show what was last in memory.
  r.Operation<GameManagers>("LoadPlayer", &GameManagers::LoadPlayer);
  r.Register<MainMenu>("MainMenu");
  r.Operation<MainMenu>("PlayGame", &MainMenu::PlayGame);
  r.Operation<MainMenu>("PlayArena", &MainMenu::PlayArena);
  r.Operation<MainMenu>("QuitGame", &MainMenu::QuitGame);
  r.Register<PauseMenu>("PauseMenu");
  r.Operation<PauseMenu>("Resume", &PauseMenu::Resume);
  r.Operation<PauseMenu>("Pause", &PauseMenu::Pause);
  r.Operation<PauseMenu>("PlayAgin", &PauseMenu::PlayAgin);
  r.Operation<PauseMenu>("PlayAginADS", &PauseMenu::PlayAginADS);
  r.Operation<PauseMenu>("GetCoinsADS", &PauseMenu::GetCoinsADS);
  r.Operation<PauseMenu>("LoadMenu", &PauseMenu::LoadMenu);
  // MainMenu has a QuitGame too. The two do not clash, because operations are looked up in the map
  // of the component's own type, as in save->type().operations.
  r.Operation<PauseMenu>("QuitGame", &PauseMenu::QuitGame);
  r.Register<AdmobAds>("AdmobAds");
  r.Register<HowToPlay>("HowToPlay");
  r.Operation<HowToPlay>("showWp", &HowToPlay::showWp);
  r.Operation<HowToPlay>("showDash", &HowToPlay::showDash);
  r.Operation<HowToPlay>("showExplo", &HowToPlay::showExplo);
  r.Operation<HowToPlay>("nextWp", &HowToPlay::nextWp);
  r.Operation<HowToPlay>("previousWp", &HowToPlay::previousWp);
  r.Operation<HowToPlay>("nextExplo", &HowToPlay::nextExplo);
  r.Operation<HowToPlay>("previousExplo", &HowToPlay::previousExplo);
  r.Register<MenuCam>("MenuCam");
  r.Register<MenuNavigation>("MenuNavigation");
  r.Register<MenuScreens>("MenuScreens");
  r.Operation<MenuScreens>("ShowMain", &MenuScreens::ShowMain);
  r.Operation<MenuScreens>("ShowTutorial", &MenuScreens::ShowTutorial);
  r.Operation<MenuScreens>("ShowUpgradeShop", &MenuScreens::ShowUpgradeShop);
  r.Operation<MenuScreens>("ShowUnlockShop", &MenuScreens::ShowUnlockShop);
  r.Operation<MenuScreens>("ShowSettings", &MenuScreens::ShowSettings);
  r.Register<MenuCoins>("MenuCoins");
  r.Register<SettingsMenu>("SettingsMenu");
  // An operation is invoked with the component alone, as in DumpState's load->second(*save). There
  // is no argument to carry a direction or a step, so each Down and Up is an entry of its own.
  r.Operation<SettingsMenu>("MusicDown", &SettingsMenu::MusicDown);
  r.Operation<SettingsMenu>("MusicUp", &SettingsMenu::MusicUp);
  r.Operation<SettingsMenu>("EffectsDown", &SettingsMenu::EffectsDown);
  r.Operation<SettingsMenu>("EffectsUp", &SettingsMenu::EffectsUp);
  r.Operation<SettingsMenu>("ShakeDown", &SettingsMenu::ShakeDown);
  r.Operation<SettingsMenu>("ShakeUp", &SettingsMenu::ShakeUp);
  r.Operation<SettingsMenu>("StickSizeDown", &SettingsMenu::StickSizeDown);
  r.Operation<SettingsMenu>("StickSizeUp", &SettingsMenu::StickSizeUp);
  r.Operation<SettingsMenu>("StickOpacityDown", &SettingsMenu::StickOpacityDown);
  r.Operation<SettingsMenu>("StickOpacityUp", &SettingsMenu::StickOpacityUp);
  r.Operation<SettingsMenu>("ToggleFullscreen", &SettingsMenu::ToggleFullscreen);
  r.Operation<SettingsMenu>("ToggleMovementStick", &SettingsMenu::ToggleMovementStick);
  // Types without operations are still registered, since the name alone is what makes a lookup
  // through TypeRegistry::Find succeed.
  r.Register<SettingsApplier>("SettingsApplier");
  r.Register<Parallax>("Parallax");
  r.Register<ShopManagerScript>("ShopManagerScript");
  r.Operation<ShopManagerScript>("Buy", &ShopManagerScript::Buy);
  r.Register<ShopButtonInfo>("ShopButtonInfo");
  r.Register<ShopManager2>("ShopManager2");
  r.Operation<ShopManager2>("Buy2", &ShopManager2::Buy2);
  r.Register<ShopButtonInfo2>("ShopButtonInfo2");
}

void RegisterCombatTypes(TypeRegistry& r) {
  // This is the component name that DumpState looks for on the object tagged "Player"; the tag is
  // a separate string that merely reads the same.
  r.Register<Player>("Player");
  // The source of the dump's "run" section, found by this name. If it were registered as "Levels",
  // say, Find("LevelManager") would give nullptr and "run" would be null in each dump.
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
  // Registered with RegisterRecord, not Register: a record is reached through a field that refers
  // to it, not as a component on an object.
  r.RegisterRecord<Weapon>("Weapon");
}

void RegisterSkillTypes(TypeRegistry& r) {
  r.RegisterRecord<Skill>("Skill");
  r.Register<TakeSkillDash>("TakeSkillDash");
  r.Register<sentuhColliderIniDestroy>("sentuhColliderIniDestroy");
  r.Register<SkillDash>("SkillDash");
  r.Operation<SkillDash>("PressDash", &SkillDash::PressDash);
  r.Register<SkillKebal>("SkillKebal");
  r.Operation<SkillKebal>("PressKebal", &SkillKebal::PressKebal);
  r.Register<SkillLedakan>("SkillLedakan");
  // SkillKebal uses the same operation name. The string follows this class's own method, and the
  // type it is attached to tells the two apart.
  r.Operation<SkillLedakan>("PressKebal", &SkillLedakan::PressKebal);
  r.Register<SkillLedakanControl>("SkillLedakanControl");
  r.Operation<SkillLedakanControl>("Press", &SkillLedakanControl::Press);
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
  r.Register<DifficultyCurve>("DifficultyCurve");
  // Names are matched as written, including case, so the lower-case spelling here and in names
  // such as keyManager must be kept by whatever refers to them.
  r.Register<health>("health");
  r.Register<EnemyPatchfinder>("EnemyPatchfinder");
  r.Register<EnemyBite>("EnemyBite");
  r.Register<EnemyAI>("EnemyAI");
  r.Register<EnemyGFX>("EnemyGFX");
  r.Register<EnemyPatrol>("EnemyPatrol");
}

void RegisterLevelTypes(TypeRegistry& r) {
  r.Register<TurnOnEnemy>("TurnOnEnemy");
  r.Register<keyManager>("keyManager");
  r.Register<Key>("Key");
  r.Register<RoomBossScript>("RoomBossScript");
  r.Register<BossHealth>("BossHealth");
  r.Register<BossBodyHealth>("BossBodyHealth");
  r.Register<BossShooting>("BossShooting");
  r.Register<TembakDanTusukanBoss>("TembakDanTusukanBoss");
  r.Register<DestroyAfter>("DestroyAfter");
  r.Register<LevelLoader>("LevelLoader");
  r.Operation<LevelLoader>("LoadNextLevel", &LevelLoader::LoadNextLevel);
  r.Register<ZoneChangeScene>("ZoneChangeScene");
}

}  // namespace

// Safe to call repeatedly: the first call registers everything and the rest return at once, so
// several RunSim calls in one process share one set of registrations.
void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a nested call made during registration would return instead of
  // registering the types twice.
  done = true;
  TypeRegistry& registry = TypeRegistry::Get();
  RegisterPlatformTypes(registry);
  RegisterPresentationTypes(registry);
  RegisterMetaTypes(registry);
  RegisterCombatTypes(registry);
  RegisterSkillTypes(registry);
  RegisterEnemyTypes(registry);
  RegisterLevelTypes(registry);
  // Registered directly because it is the one type here from the app folder, outside the groups
  // above.
  registry.Register<PhysicsDemo>("PhysicsDemo");
}

}  // namespace emberfall
