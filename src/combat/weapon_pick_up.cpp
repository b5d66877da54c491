#include "combat/weapon_pick_up.h"

#include "combat/level_manager.h"
#include "combat/shooting.h"
#include "combat/stack_weapon_bar.h"
#include "combat/weapon.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "presentation/audio_manager.h"

namespace emberfall {
namespace {

LevelManager* RunStateOf(const Handle<GameObject>& holder) {
  GameObject* o = holder.get();
  return o ? o->Get<LevelManager>() : nullptr;
}

void ShowSprite(GameObject* o, const Sprite& sprite) {
  if (auto* r = o ? o->Get<SpriteRenderer>() : nullptr) r->sprite = sprite;
}

void ShowImage(GameObject* o, const Sprite& sprite) {
  if (auto* image = o ? o->Get<Image>() : nullptr) image->sprite = sprite;
}

}  // namespace

void WeaponPickUp::Fields(FieldList& f) {
  f.Add("weapon", weapon);
  f.Add("goneRange", goneRange, kDistanceRange);
  f.Add("player", player);
  f.Add("lvlManager", lvlManager);
  f.Add("btnGame", btnGame);
}

void WeaponPickUp::OnStart() {
  lvlManager = world().FindWithTag("LevelManager");
  player = world().FindWithTag("Player");
  btnGame = world().FindWithTag("btnGame");
}

void WeaponPickUp::OnFrame() {
  // Without a player at the start step there is nothing to measure against; the pickup stays.
  GameObject* p = player.get();
  if (p && Distance2D(game_object().transform().position(), p->transform().position()) > goneRange)
    world().Destroy(&game_object(), 1);
}

void WeaponPickUp::OnTriggerEnter(Collider& other) {
  GameObject& toucher = other.game_object();
  if (toucher.tag() == "Player") {
    Collect(toucher);
  } else if (toucher.tag() == "Wall") {
    world().Destroy(&game_object());  // dropped onto an obstacle
  }
}

void WeaponPickUp::Collect(GameObject& toucher) {
  PlaySound("CollectItem");
  LevelManager* run = RunStateOf(lvlManager);
  if (!run || !weapon) return;  // an authoring error: no run state to give the weapon to
  int s = run->stackWeapon;
  if (!run->wp) {
    run->wp = weapon;
    s += 1;
    restartWeapon();
  } else if (run->wp->name() == weapon->name()) {
    s += 1;  // a running ultimate attack goes on
  } else {
    s = 1;
    if (auto* controller = toucher.Get<shooting>()) {
      // Ends a running ultimate attack at once.
      controller->ultTime = controller->ultTimeFull;
      controller->a = 0;
    }
    restartWeapon();  // the old weapon's level goes back to 0 before the switch
    run->wp = weapon;
  }
  run->stackWeapon = s;

  ShowSprite(toucher.child(2), weapon->currentWeaponSpr);
  GameObject* panel = btnGame.get();
  if (GameObject* icons = panel ? panel->child(0) : nullptr)
    for (size_t i = 0; i < 2; ++i)
      if (GameObject* icon = icons->child(i)) ShowImage(icon->child(0), weapon->btnMenembakWp);
  if (Image* icon = run->imgWp.get()) icon->sprite = weapon->IconWeapon;
  for (auto* bar : {run->swp1.get(), run->swp2.get(), run->swp3.get()})
    if (bar) bar->setStackWeapon(s);
  RefreshUltButton(panel, s, weapon->btnUltWp);
  if (s == 12 || s == 7 || s == 3) PlaySound("FillSkillMax");  // a new ultimate level is paid for
  world().Destroy(&game_object());
}

void WeaponPickUp::restartWeapon() {
  if (LevelManager* run = RunStateOf(lvlManager); run && run->wp) run->wp->ult = 0;
  GameObject* p = player.get();
  if (auto* tint = p && p->child(7) ? p->child(7)->Get<SpriteRenderer>() : nullptr)
    tint->color = WeaponTint(weapon ? weapon->name() : std::string());
}

}  // namespace emberfall
