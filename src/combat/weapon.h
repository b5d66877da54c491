#pragma once
// A weapon kind, shared by everything that refers to it for the whole program: its sprites, its
// projectile template and its firing numbers, which every volley rewrites for its ultimate level.

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/data/record.h"

namespace emberfall {

class Weapon : public Record {
 public:
  Sprite IconWeapon;
  Sprite currentWeaponSpr;
  Sprite btnMenembakWp;
  Handle<GameObject> bulletPrefab;
  float fireRate = 1;          // volleys per second
  float kecepatanPeluru = 20;  // impulse given to each bullet
  int damage = 20;
  float waktuPeluruHilang = 10;  // bullet lifetime, seconds
  std::string namasnjt;
  int ult = 0;  // ultimate level 0..3
  float kecepatanPeluruShop = 0;
  float fireRateShop = 0;
  int damageShop = 0;
  std::vector<Sprite> btnUltWp;  // ultimate button sprites for levels 1, 2, 3

  void Fields(FieldList& f) override;

  /// Fires one volley of the player's current weapon at its ultimate level.
  void Shoot();
  /// Does nothing; kept for the shop's buttons.
  void Shop() {}

 private:
  void ShootBlue();
  void ShootPink();
  void ShootFlame();
};

}  // namespace emberfall
