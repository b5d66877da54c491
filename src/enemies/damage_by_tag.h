#pragma once
// Attackers choose the receiver's damage entry by the tag of the collider they touch.

#include "platform/core/game_object.h"

namespace emberfall {

/// Calls the damage entry of an enemy or boss part by `target`'s tag ("Enemy", "Enemy2",
/// "Enemy2Patchfinder", "Boss"). False when the tag names no such receiver (or the receiver
/// behaviour is missing on the object).
bool DamageByTag(GameObject& target, int damage);

}  // namespace emberfall
