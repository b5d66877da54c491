/*
 * Stick input becomes movement, aim and fire in two steps: the frame step stores the movement
 * stick and handles aiming and shooting, and the physics step turns the stored vector into a body
 * move. Damage and healing both change currentHealth and pass it to the bar, and a hit that leaves
 * 0 or less ends in Die. The run state, found by tag at start, supplies the held weapon's picture
 * and tells whether the dash factor applies.
 */
#include "combat/player.h"

#include <algorithm>
#include <cmath>

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/shooting.h"
#include "combat/text_damage_handler2.h"
#include "combat/weapon.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/joystick.h"
#include "presentation/camera_shake.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"

namespace emberfall {
namespace {

void Show(const Handle<GameObject>& shown, const Handle<GameObject>& hidden) {
  if (GameObject* o = shown.get()) o->SetActive(true);
  if (GameObject* o = hidden.get()) o->SetActive(false);
}

}  // namespace

void Player::Fields(FieldList& f) {
  f.Add("joystick", joystick);
  f.Add("joystickFire", joystickFire);
  f.Add("GOJoystickMove", GOJoystickMove);
  f.Add("GOJoystickMove2", GOJoystickMove2);
  f.Add("GOJoystickFire", GOJoystickFire);
  f.Add("GOJoystickFire2", GOJoystickFire2);
  f.Add("textDamage2", textDamage2);
  f.Add("speed", speed, kSpeedRange);
  f.Add("rb", rb);
  f.Add("movement", movement);
  f.Add("move", move);
  f.Add("deathEffect", deathEffect);
  f.Add("maxHealth", maxHealth, kHealthRange);
  f.Add("currentHealth", currentHealth, kHealthRange);
  f.Add("healthBar", healthBar);
  f.Add("lvlManager", lvlManager);
  f.Add("kebal", kebal);
}

void Player::OnStart() {
  kebal = false;
  lvlManager = world().FindWithTag("LevelManager");
  rb = game_object().Get<Body>();
  LevelManager* run = lvlManager ? lvlManager->Get<LevelManager>() : nullptr;
  // The run carries the weapon between scenes, so the picture is set again here. Child 2 must
  // remain the object that shows it.
  if (run && run->wp)
    if (GameObject* held = game_object().child(2))
      if (auto* r = held->Get<SpriteRenderer>()) r->sprite = run->wp->currentWeaponSpr;
  // Health is not part of the run state, so each start begins at full health.
  currentHealth = maxHealth;
  if (HealthBar* bar = healthBar.get()) bar->SetMaxHealth(maxHealth);
}

// Movement is read before the early return, so the player can walk without aiming. An aim of (1,
// 0) gives atan2(-1, 0), or -90 degrees, which turns up toward +x.
void Player::OnFrame() {
  Joystick* move_stick = joystick.get();
  Joystick* fire_stick = joystickFire.get();
  movement = move_stick ? Vec2(move_stick->Horizontal(), move_stick->Vertical()) : Vec2(0, 0);
  const Vec3 aim = fire_stick ? Vec3(fire_stick->Horizontal(), fire_stick->Vertical(), 0) : Vec3(0);
  if (aim.x == 0 && aim.y == 0) {
    Show(GOJoystickFire2, GOJoystickFire);
    return;
  }
  Show(GOJoystickFire, GOJoystickFire2);
  // Forward stays +z and up points along the aim: a turn about z by atan2(-x, y).
  game_object().transform().set_rotation(RotationZ(std::atan2(-aim.x, aim.y) * kRadToDeg));
  // Called on every frame with a non-zero aim; ShootWp itself holds back shots until the weapon is
  // ready.
  if (auto* controller = game_object().Get<shooting>()) controller->ShootWp();
}

void Player::OnPhysics() {
  if (movement.x == 0 && movement.y == 0) {
    Show(GOJoystickMove2, GOJoystickMove);
    return;
  }
  // The dash skill multiplies in its speed factor (1 outside a dash); every other skill walks
  // at `speed`.
  move = movement * speed;
  LevelManager* run = lvlManager ? lvlManager->Get<LevelManager>() : nullptr;
  if (run && run->skill && run->skill->name() == "SkillDash")
    if (auto* dash = game_object().Get<SkillDash>()) move *= dash->dashSpeed;
  Show(GOJoystickMove, GOJoystickMove2);
  // Scaling by the fixed step makes speed a rate per second: speed 5, full deflection and a 0.02
  // second step move 0.1 units.
  if (Body* body = rb.get()) body->MoveTo(body->position() + move * world().clock().fixed_delta);
}

void Player::TakeDamage(int damage) {
  if (CameraShake* shaker = CameraShake::Instance.get()) shaker->ShakeCamera(3, 0.1f);
  // Only the amount is zeroed, so an invulnerable player still gets the shake and a number showing
  // 0.
  if (kebal) damage = 0;
  TextDamageHandler2::Create(textDamage2.get(), game_object().transform().position(), damage, false);
  currentHealth -= damage;
  if (HealthBar* bar = healthBar.get()) bar->SetHealth(currentHealth);
  if (currentHealth <= 0) Die();
}

void Player::TakeHealth(int health) {
  // With maxHealth 100, healing 25 at 90 gives 100, not 115.
  currentHealth = std::min(maxHealth, currentHealth + health);
  if (HealthBar* bar = healthBar.get()) bar->SetHealth(currentHealth);
}

void Player::Die() {
  if (GameObject* effect = deathEffect.get()) {
    GameObject* copy = world().Spawn(*effect, game_object().transform().position(), kIdentityRotation);
    world().Destroy(copy, 1);
  }
  game_object().SetActive(false);
}

}  // namespace emberfall
