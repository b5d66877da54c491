#pragma once
// A headless world for the skill tests: the sound catalogue and the camera shaker, the run
// state with its HUD, the real player with its skill behaviours and fields, enemies from the
// real templates, and a count of the hits each enemy took (one damage number per hit, spawned
// where the enemy stood). Frames are exactly one physics step long unless a test asks for
// frames of 1/60 s, so counts per step are exact.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/shooting.h"
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "enemies/path_enemies.h"
#include "platform/core/random.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "presentation/camera_shake.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "skills/skill_kebal.h"
#include "skills/skill_ledakan.h"
#include "support/game_world.h"

namespace emberfall::test {

class SkillWorld : public GameWorld {
 public:
  SkillWorld() {
    GameRandom().Seed(5);
    Spawn("AudioCatalogue", {0, 0});
    Spawn("GameCamera", {0, 0});
  }

  /// The run state (blue gun, and `skill` when given) and the player at `at`, both started, the
  /// player's sticks wired to the run state's.
  Player* Start(Vec2 at = {0, 0}, const std::string& skill = "") {
    GameObject* t = Template("RunState");
    t->Get<LevelManager>()->wp = Record("SenjataBiru");
    t->Get<LevelManager>()->skill = skill.empty() ? nullptr : SkillRecord(skill);
    run_state = world->Spawn(*t);
    player = Spawn("Player", at);
    auto* p = player->Get<Player>();
    p->joystick = run_state->FindChild("Controls/Move Stick")->Get<Joystick>();
    p->joystickFire = run_state->FindChild("Controls/Fire Stick")->Get<Joystick>();
    Steps(1);
    return p;
  }

  Skill* SkillRecord(const std::string& name) {
    auto* s = dynamic_cast<Skill*>(loader->FindRecord(name));
    EXPECT_NE(s, nullptr) << name;
    return s;
  }
  LevelManager* run() const { return LevelManager::lvlmanager.get(); }
  Player* hero() const { return player->Get<Player>(); }
  shooting* controller() const { return player->Get<shooting>(); }
  SkillDash* dash() const { return player->Get<SkillDash>(); }
  SkillKebal* kebal() const { return player->Get<SkillKebal>(); }
  SkillLedakan* ledakan() const { return player->Get<SkillLedakan>(); }
  GameObject* Field(const std::string& name) const { return player->FindChild(name); }
  Color PlayerColor() const { return player->Get<SpriteRenderer>()->color; }
  Vec2 PlayerAt() const { return ToVec2(player->transform().position()); }
  GameObject* panel() const { return world->FindWithTag("btnGame"); }
  Image* SkillImage() const { return SkillButtonImage(panel()); }
  Image* SkillFill() const { return SkillButtonFill(panel()); }

  void Move(Vec2 v) { world->input().SetStick(StickRole::Move, v); }

  /// `n` frames of exactly one physics step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(world->clock().fixed_delta);
    }
  }
  /// `n` frames of 1/60 s (a physics step in five of every six).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(1 / 60.f);
    }
  }
  void Seconds(float s) { Steps(static_cast<int>(s / world->clock().fixed_delta + 0.5f)); }

  /// An enemy from `name`'s template at `at`, started and standing still (its behaviours off),
  /// with `health` (by default enough for many hits); returns the tagged object that takes the
  /// damage.
  GameObject* Enemy(const std::string& name, Vec2 at, int health = 100000) {
    GameObject* rig = Spawn(name, at);
    Steps(1);
    GameObject* tagged = rig->tag() != "Untagged" ? rig : rig->child(0);
    for (auto& c : tagged->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->enabled = false;
    if (auto* e = tagged->Get<emberfall::Enemy>()) e->currentHealth = health;
    if (auto* e = tagged->Get<Enemy2>()) e->currentHealth = health;
    if (auto* e = tagged->Get<EnemyPatchfinder>()) e->currentHealth = health;
    if (auto* body = tagged->Get<Body>()) body->SetPosition(at);
    hits_.push_back({tagged, tagged, 0});
    return tagged;
  }
  /// Hits `enemy` has taken so far (also once it has died of them); -1 for no enemy of Enemy().
  int Hits(const GameObject* enemy) const {
    for (const Tracked& t : hits_)
      if (t.id == enemy) return t.hits;
    return -1;
  }

  GameObject* run_state = nullptr;
  GameObject* player = nullptr;

 protected:
  void OnSpawn(const GameObject& copy) override {
    if (copy.name() != "Damage Text") return;
    for (Tracked& t : hits_)
      if (GameObject* e = t.enemy.get();
          e && Distance2D(e->transform().position(), copy.transform().position()) < 1e-3f)
        ++t.hits;
  }

 private:
  struct Tracked {
    Handle<GameObject> enemy;
    const GameObject* id;  // compared only, never followed: the enemy may be gone
    int hits;
  };
  std::vector<Tracked> hits_;
};

}  // namespace emberfall::test
