/*
 * Turns one trigger pull into the bullets or flame of the weapon the player holds. Shoot looks up
 * that weapon's name and picks a firing routine, which first rewrites this record's rate, speed or
 * damage for its ultimate level and then spawns copies of the projectile template at named fire
 * points. Because the record and its template are shared, the values written by one volley stay in
 * place until another volley changes them.
 */
#include "combat/weapon.h"

#include "combat/shooting.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/render/particle_emitter.h"
#include "presentation/audio_manager.h"

namespace emberfall {
namespace {

constexpr const char* kMain = "Titik Menembak";
constexpr const char* kBlue1 = "Titik Menembak Biru 1";
constexpr const char* kBlue2 = "Titik Menembak Biru 2";

// Returns null when the template or the fire point is missing. `point_out` is written only once
// both are known to exist, so callers check the copy before they use the point.
GameObject* Spawned(World& world, GameObject* prefab, const char* fire_point, GameObject** point_out) {
  GameObject* point = world.FindByName(fire_point);
  if (!prefab || !point) return nullptr;
  *point_out = point;
  return world.Spawn(*prefab, point->transform().position(), point->transform().rotation());
}

/// Impulse (x, 1) x speed in the copy's own axes: x tilts the bullet right (> 0) or left (< 0),
/// unnormalised, so a tilted bullet is slightly faster.
void LaunchRelative(World& world, GameObject* prefab, const char* fire_point, float x, float speed) {
  GameObject* point = nullptr;
  GameObject* copy = Spawned(world, prefab, fire_point, &point);
  if (!copy) return;
  // With x = 0.3 and speed 35 the impulse is (10.5, 35), about 36.5 long instead of 35.
  if (Body* body = copy->Get<Body>()) body->AddRelativeImpulse(Vec2(x, 1) * speed);
}

/// Impulse along the fire point's up axis x speed, in world axes.
void LaunchStraight(World& world, GameObject* prefab, const char* fire_point, float speed) {
  GameObject* point = nullptr;
  GameObject* copy = Spawned(world, prefab, fire_point, &point);
  if (!copy) return;
  if (Body* body = copy->Get<Body>()) body->AddImpulse(ToVec2(point->transform().up()) * speed);
}

// Resizes the template itself, so the size applies to the copies spawned after this call, until
// the next call changes it.
void SetSize(GameObject* prefab, float s) {
  if (prefab) prefab->transform().set_local_scale({s, s, s});
}

}  // namespace

void Weapon::Fields(FieldList& f) {
  f.Add("IconWeapon", IconWeapon);
  f.Add("currentWeaponSpr", currentWeaponSpr);
  f.Add("btnMenembakWp", btnMenembakWp);
  f.Add("bulletPrefab", bulletPrefab);
  f.Add("fireRate", fireRate, kRateRange);
  f.Add("kecepatanPeluru", kecepatanPeluru, kSpeedRange);
  f.Add("damage", damage, kHealthRange);
  f.Add("waktuPeluruHilang", waktuPeluruHilang, kSecondsRange);
  f.Add("namasnjt", namasnjt);
  f.Add("ult", ult);
  f.Add("kecepatanPeluruShop", kecepatanPeluruShop, kSpeedRange);
  f.Add("fireRateShop", fireRateShop, kRateRange);
  f.Add("damageShop", damageShop, kHealthRange);
  f.Add("btnUltWp", btnUltWp);
}

// The name comes from the player's controller, but the numbers and the template come from this
// record, so call it on the weapon the player holds. Without a player or a current weapon the name
// is empty and nothing fires. The world check here is what lets the three routines dereference the
// current world directly.
void Weapon::Shoot() {
  World* world = World::Current();
  if (!world) return;
  GameObject* player = world->FindWithTag("Player");
  shooting* controller = player ? player->Get<shooting>() : nullptr;
  Weapon* fired = controller ? controller->currentWeapon : nullptr;
  namasnjt = fired ? fired->name() : std::string();
  if (namasnjt == "SenjataBiru")
    ShootBlue();
  else if (namasnjt == "SenjataPink")
    ShootPink();
  else if (namasnjt == "SenjataApi")
    ShootFlame();
}

void Weapon::ShootBlue() {
  World& world = *World::Current();
  GameObject* prefab = bulletPrefab.get();
  PlaySound("ShootSenjataBiru");
  // The level's speed is set before its extra bullets launch, since they use it. Level 0 starts
  // again from the shop values instead of adding to the last result, so repeated volleys do not
  // build up: a shop rate of 3 gives 5 every time.
  switch (ult) {
    case 0:
      fireRate = fireRateShop + 2;
      kecepatanPeluru = kecepatanPeluruShop + 20;
      break;
    case 1:
      fireRate = 15;
      kecepatanPeluru = 50;
      break;
    case 2:
      fireRate = 15;
      kecepatanPeluru = 50;
      LaunchRelative(world, prefab, kBlue1, -0.1f, kecepatanPeluru);
      LaunchRelative(world, prefab, kBlue2, 0.1f, kecepatanPeluru);
      break;
    case 3:
      fireRate = 15;
      kecepatanPeluru = 50;
      LaunchRelative(world, prefab, kBlue1, -0.2f, kecepatanPeluru);
      LaunchRelative(world, prefab, kBlue2, 0.2f, kecepatanPeluru);
      LaunchRelative(world, prefab, kMain, -0.2f, kecepatanPeluru);
      LaunchRelative(world, prefab, kMain, 0.2f, kecepatanPeluru);
      LaunchRelative(world, prefab, kBlue1, 0.15f, kecepatanPeluru);
      LaunchRelative(world, prefab, kBlue2, -0.15f, kecepatanPeluru);
      break;
    default:
      break;
  }
  // These three bullets belong to every level, making 3 in total at levels 0 and 1, 5 at level 2
  // and 9 at level 3.
  LaunchStraight(world, prefab, kBlue1, kecepatanPeluru);
  LaunchStraight(world, prefab, kBlue2, kecepatanPeluru);
  LaunchRelative(world, prefab, kMain, 0, kecepatanPeluru);
}

void Weapon::ShootPink() {
  World& world = *World::Current();
  GameObject* prefab = bulletPrefab.get();
  PlaySound("ShootSenjataPink");
  // With the final full-size shot below, level 0 fires one bullet, levels 1 and 2 fire two, and
  // level 3 fires six.
  switch (ult) {
    case 0:
      fireRate = fireRateShop + 1;
      kecepatanPeluru = kecepatanPeluruShop + 12;
      break;
    case 1:
      fireRate = fireRateShop + 1;
      kecepatanPeluru = kecepatanPeluruShop + 15;
      SetSize(prefab, 0.8f);
      LaunchStraight(world, prefab, kMain, kecepatanPeluru);
      break;
    case 2:
      fireRate = 5;
      kecepatanPeluru = 35;
      SetSize(prefab, 0.8f);
      LaunchStraight(world, prefab, kMain, kecepatanPeluru);
      break;
    case 3:
      fireRate = 5;
      kecepatanPeluru = 35;
      SetSize(prefab, 1);
      LaunchRelative(world, prefab, kMain, -0.3f, kecepatanPeluru);
      LaunchRelative(world, prefab, kMain, 0.3f, kecepatanPeluru);
      SetSize(prefab, 0.8f);
      LaunchRelative(world, prefab, kMain, -0.3f, kecepatanPeluru);
      LaunchRelative(world, prefab, kMain, 0.3f, kecepatanPeluru);
      LaunchStraight(world, prefab, kMain, kecepatanPeluru);
      break;
    default:
      break;
  }
  // Restores the template before the last bullet. Level 0 sets no size of its own, so without this
  // its next volley could keep the 0.8 of an earlier level.
  SetSize(prefab, 1);
  LaunchStraight(world, prefab, kMain, kecepatanPeluru);
}

void Weapon::ShootFlame() {
  World& world = *World::Current();
  GameObject* prefab = bulletPrefab.get();
  PlaySound("ShootSenjataApi");
  struct Level {
    float fire_rate;
    int damage;
    float duration;
    float lifetime;
  };
  // Rows are indexed by ultimate level. The table is rebuilt for each volley because row 0 depends
  // on the shop values: a shop damage of 20 gives 35.
  const Level levels[4] = {{fireRateShop + 12, damageShop + 15, 0.15f, 1},
                           {38, 45, 0.15f, 1},
                           {50, 45, 0.4f, 1},
                           {100, 45, 0.4f, 2.5f}};
  // Guards the table index; a level outside 0 to 3 keeps the numbers already stored.
  if (ult >= 0 && ult <= 3) {
    const Level& l = levels[ult];
    fireRate = l.fire_rate;
    damage = l.damage;
    GameObject* flame = prefab ? prefab->child(0) : nullptr;
    if (ParticleEmitter* emitter = flame ? flame->Get<ParticleEmitter>() : nullptr) {
      // Changes the template's first child before the spawn below, so the new flame carries this
      // level's duration and lifetime.
      emitter->Stop();
      emitter->duration = l.duration;
      emitter->startLifetime = l.lifetime;
      emitter->Play();
    }
  }
  GameObject* point = world.FindByName(kMain);
  if (!prefab || !point) return;
  GameObject* copy = world.Spawn(*prefab, point->transform().position(), point->transform().rotation());
  // The flame gets no impulse; it stays where it was spawned and is removed after one second.
  world.Destroy(copy, 1);
}

}  // namespace emberfall
