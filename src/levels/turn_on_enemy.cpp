/*
 * Runs a room from the player's entry to its clearing, and supplies the slot, effect and colour
 * helpers that the boss, key and boss room code also use. The start step hides the enemies, the
 * first entry shows them, and the frame step polls the slots until all are empty. Objects left
 * unset are skipped.
 */
#include "levels/turn_on_enemy.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {
namespace {

constexpr Color kFightBackdrop{0, 0, 0, 1};
constexpr Color kClearedBackdrop{1, 1, 1, 1};
constexpr Color kFightLight{1, 0.06448636f, 0, 1};
constexpr Color kClearedLight{0, 1, 0.0233767f, 1};

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

bool SlotEmpty(const Handle<GameObject>& slot) {
  GameObject* o = slot.get();
  // An object with a requested removal may still be reachable through its handle, so both are
  // tested. One that is merely switched off still fills its slot, which keeps a waiting room
  // uncleared.
  return !o || o->destroy_requested();
}

void SpawnEffectAt(World& world, GameObject* effect, Vec3 at) {
  if (!effect) return;
  world.Destroy(world.Spawn(*effect, at, kIdentityRotation), 0.8f);
}

void SetEffectStartColor(GameObject* effect, Color color) {
  if (effect)
    if (auto* emitter = effect->Get<ParticleEmitter>()) emitter->startColor = color;
}

void SetSpriteColor(GameObject* object, Color color) {
  if (object)
    if (auto* r = object->Get<SpriteRenderer>()) r->color = color;
}

void TurnOnEnemy::Fields(FieldList& f) {
  f.Add("effekSpawn", effekSpawn);
  f.Add("enemy", enemy);
  f.Add("spawn", spawn);
  f.Add("wall1", wall1);
  f.Add("wall2", wall2);
  f.Add("background", background);
  f.Add("minus", minus, Range{0, kRoomSlots});
  f.Add("changePlace", changePlace);
}

// With 16 slots and a `minus` of 3 this is 13, so slots 0 to 12 are used; a `minus` above the list
// length gives 0.
int TurnOnEnemy::Filled() const { return std::max(0, static_cast<int>(enemy.size()) - minus); }

void TurnOnEnemy::OnStart() {
  spawn = true;
  for (int i = 0; i < Filled(); ++i) SetActive(enemy[i].get(), false);
  SetActive(wall1.get(), false);
}

void TurnOnEnemy::OnTriggerEnter(Collider& other) {
  if (other.game_object().tag() != "Player") return;
  SetActive(wall1.get(), true);
  SetSpriteColor(background.get(), kFightBackdrop);
  if (wall2.get()) SetSpriteColor(&game_object(), kFightLight);
  // The wall and colours above are set on every entry, the enemies only on the first.
  if (!spawn) return;
  for (int i = 0; i < Filled(); ++i) {
    GameObject* e = enemy[i].get();
    if (!e) continue;
    SpawnEffectAt(world(), effekSpawn.get(), e->transform().position());
    e->SetActive(true);
  }
  spawn = false;
}

void TurnOnEnemy::OnFrame() {
  // Every copy of the spawn effect starts black.
  SetEffectStartColor(effekSpawn.get(), {0, 0, 0, 1});
  // Slots that `minus` leaves out are checked too, so an object placed there also keeps the room
  // uncleared.
  for (int i = 0; i < kRoomSlots; ++i)
    if (i < static_cast<int>(enemy.size()) && !SlotEmpty(enemy[i])) return;
  // This repeats on every frame after clearing, so the darkening by a later entry is undone.
  if (GameObject* exit = wall2.get()) {
    exit->SetActive(false);
    SetSpriteColor(&game_object(), kClearedLight);
  } else {
    SetActive(changePlace.get(), true);
  }
  SetSpriteColor(background.get(), kClearedBackdrop);
}

}  // namespace emberfall
