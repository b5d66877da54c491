#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/shooting.h"
#include "enemies/enemy2.h"
#include "levels/key_manager.h"
#include "levels/level_loader.h"
#include "levels/room_boss_script.h"
#include "levels/turn_on_enemy.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/nav/path_grid.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "skills/skill_kebal.h"

namespace emberfall {
namespace {

constexpr const char* kEnemyTags[] = {"Enemy", "Enemy2", "Enemy2Patchfinder", "Boss"};
constexpr const char* kPickupTags[] = {"Weapon", "Item"};

constexpr float kKeepAway = 7;   // closer enemies push the bot back
constexpr float kAimRange = 18;  // it fires at enemies this close
constexpr float kPickupRange = 16;
constexpr float kLavaRadius = 3.5f;
constexpr int kFramesBeforeContinue = 60;  // a second at 60 frames a second
constexpr const char* kContinueButton = "BtnContinue";
constexpr float kRoamRadius = 45;  // corners of the round it walks when nothing else calls
constexpr float kRoamReached = 4;
constexpr int kFramesWithoutProgress = 120;  // then a goal counts as out of reach
constexpr int kFramesStalled = 60;           // on a level's way: then it steps sideways
constexpr int kSidestepFrames = 30;

/// The nearest active object with one of `tags`, within `range`, not among `skip`; nullptr if none.
template <size_t N>
GameObject* Nearest(World& world, Vec2 from, const char* const (&tags)[N], float range, float* distance,
                    const std::vector<Handle<GameObject>>* skip = nullptr) {
  GameObject* best = nullptr;
  float best_d = range;
  for (const char* tag : tags)
    for (GameObject* o : world.FindAllWithTag(tag)) {
      if (skip && std::find(skip->begin(), skip->end(), Handle<GameObject>(o)) != skip->end()) continue;
      const float d = glm::length(ToVec2(o->transform().position()) - from);
      if (d < best_d) best = o, best_d = d;
    }
  if (distance) *distance = best_d;
  return best;
}

constexpr uint32_t kWallLayers = 1u << 13;  // walls, barriers, doors and rocks

constexpr float kShotHalfWidth =
    0.6f;  // a bullet's reach either side of the line (the gun is off the middle)

/// Whether a shot from `from` reaches `to`: nothing solid of the walls' layer lies across the lane
/// a bullet takes between them.
bool InSight(World& world, Vec2 from, Vec2 to) {
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  const Vec2 d = to - from;
  const float length = glm::length(d);
  if (!physics || length < 1e-3f) return true;
  const Vec2 along = d / length, side = Vec2(-along.y, along.x) * kShotHalfWidth;
  for (const Vec2 off : {Vec2(0, 0), side, -side})
    if (physics->Raycast(from + off, along, length, kWallLayers, QueryTriggers::kIgnore)) return false;
  return true;
}

/// The nearest active enemy within `range` that the player at `from` can shoot at (no wall
/// between), or nullptr.
GameObject* NearestInSight(World& world, Vec2 from, float range, float* distance) {
  GameObject* best = nullptr;
  float best_d = range;
  for (const char* tag : kEnemyTags)
    for (GameObject* o : world.FindAllWithTag(tag)) {
      const Vec2 at = ToVec2(o->transform().position());
      const float d = glm::length(at - from);
      if (d < best_d && InSight(world, from, at)) best = o, best_d = d;
    }
  if (distance) *distance = best_d;
  return best;
}

/// Each axis snapped to -1, 0 or 1, as a keyboard or a snapped stick gives it.
Vec2 Snap(Vec2 v) {
  if (glm::length(v) < 1e-3f) return {0, 0};
  v = glm::normalize(v);
  auto axis = [](float a) { return a > 0.38f ? 1.0f : a < -0.38f ? -1.0f : 0.0f; };
  return {axis(v.x), axis(v.y)};
}

}  // namespace

void Bot::ContinueRun(World& world) {
  for (GameObject* root : world.Roots()) {
    Player* p = root->tag() == "Player" ? root->Get<Player>() : nullptr;
    if (!p) continue;
    root->SetActive(true);
    p->currentHealth = p->maxHealth;
    if (HealthBar* bar = p->healthBar.get()) bar->SetHealth(p->currentHealth);
    ++continues_;
    LogInfo("bot: continued the run after the player's death");
    return;
  }
}

void Bot::Drive(World& world, Input& input) {
  GameObject* player = world.FindWithTag("Player");
  if (!player) {
    input.SetStick(StickRole::Move, {0, 0});
    input.SetStick(StickRole::Fire, {0, 0});
    if (continue_runs && ++dead_frames_ >= kFramesBeforeContinue) {
      dead_frames_ = 0;
      // The death screen's continue, as a player takes it; a scene without one gets the player
      // back directly.
      if (world.FindByName(kContinueButton)) {
        input.PressButton(kContinueButton);
        ++continues_;
        LogInfo("bot: pressed continue on the death screen");
      } else {
        ContinueRun(world);
      }
    }
    return;
  }
  dead_frames_ = 0;
  const Vec2 me = ToVec2(player->transform().position());
  if (!has_home_) home_ = me, has_home_ = true;

  // Movement: away from enemies that come close, toward pickups, out of lava.
  Vec2 move{0, 0};
  for (const char* tag : kEnemyTags)
    for (GameObject* e : world.FindAllWithTag(tag)) {
      const Vec2 away = me - ToVec2(e->transform().position());
      const float d = glm::length(away);
      if (d > 0 && d < kKeepAway) move += away / d * (kKeepAway - d) / kKeepAway * 2.0f;
    }
  // Where it walks when nothing pushes it: the nearest pickup, else the next corner of a round
  // about where it started (as a player exploring the arena does, leaving obstacles behind to be
  // cleared). A goal it gets no nearer to for a while (behind an edge or a wall) is given up.
  std::erase_if(unreachable_, [](const Handle<GameObject>& h) { return !h; });
  GameObject* pickup = Nearest(world, me, kPickupTags, kPickupRange, nullptr, &unreachable_);
  const float turn = roam_corner_ * 1.5707964f;
  const bool heads_on = glm::length(heading) > 1e-3f;
  const Vec2 corner = heads_on ? me + glm::normalize(heading) * kRoamRadius
                               : home_ + Vec2(std::cos(turn), std::sin(turn)) * kRoamRadius;
  if (!pickup && !heads_on && glm::length(corner - me) < kRoamReached) roam_corner_ = (roam_corner_ + 1) % 4;
  Vec2 level_goal{0, 0};
  wall_pull_ = {0, 0};
  const bool in_level = LevelGoal(world, input, me, &level_goal);
  move += wall_pull_;
  if (in_level) pickup = nullptr;  // the level's own way comes first
  const Vec2 goal = in_level ? level_goal : pickup ? ToVec2(pickup->transform().position()) : corner;
  const float goal_distance = glm::length(goal - me);
  const int goal_id = in_level ? -100 : pickup ? static_cast<int>(pickup->entity_index()) : -1 - roam_corner_;
  if (goal_id != goal_id_) {
    goal_id_ = goal_id, closest_ = goal_distance, frames_without_progress_ = 0;
  } else if (goal_distance < closest_ - 0.5f) {
    closest_ = goal_distance, frames_without_progress_ = 0;
  } else if (!in_level && glm::length(move) < 0.5f && ++frames_without_progress_ > kFramesWithoutProgress) {
    if (pickup)
      unreachable_.push_back(pickup);
    else
      roam_corner_ = (roam_corner_ + 1) % 4;
    goal_id_ = 0;
  }
  Vec2 way{0, 0};
  if (in_level) {
    // The level's way: along the path grid, held back only by enemies very close.
    if (goal_distance > 0.3f) way = Follow(world, me, goal);
    // Caught on a corner (no nearer for a second): step sideways for half a second, each time
    // to the other side.
    if (glm::length(goal - level_goal_) > 1) {
      level_goal_ = goal, level_best_ = goal_distance, level_stall_ = 0;
    } else if (goal_distance < level_best_ - 0.3f) {
      level_best_ = goal_distance, level_stall_ = 0;
    } else if (goal_distance > 0.3f && ++level_stall_ > kFramesStalled) {
      level_stall_ = 0, level_best_ = goal_distance;
      sidestep_ = kSidestepFrames, sidestep_side_ = -sidestep_side_;
    }
    if (sidestep_ > 0) --sidestep_, way = Vec2(-way.y, way.x) * sidestep_side_ + way * 0.3f;
    move = LevelMove(world, me, way);
  } else {
    if (glm::length(move) < 0.5f && goal_distance > 1e-3f) move += (goal - me) / goal_distance;
    for (GameObject* lava : world.FindAllWithTag("Lava")) {
      const Vec2 away = me - ToVec2(lava->transform().position());
      const float d = glm::length(away);
      if (d > 0 && d < kLavaRadius) move += away / d * 2.0f;
    }
  }
  input.SetStick(StickRole::Move, Snap(move));

  // Aim at the nearest enemy in range and fire; the stick's direction is all that matters.
  float enemy_distance = 0;
  // In a level it prefers one it can hit over a nearer one behind cover.
  GameObject* target = in_level ? NearestInSight(world, me, kAimRange, &enemy_distance) : nullptr;
  if (!target) target = Nearest(world, me, kEnemyTags, kAimRange, &enemy_distance);
  if (target) {
    const Vec2 aim = ToVec2(target->transform().position()) - me;
    input.SetStick(StickRole::Fire, glm::length(aim) > 0 ? glm::normalize(aim) : Vec2(0, 1));
  } else {
    input.SetStick(StickRole::Fire, {0, 0});
  }

  // The ultimate, when the stack pays for one and none is running.
  LevelManager* run = LevelManager::lvlmanager.get();
  auto* controller = player->Get<shooting>();
  if (run && controller && controller->a == 0 && run->stackWeapon >= 3 && enemy_distance < kAimRange)
    input.PressButton("BtnUlt");

  UseSkill(world, input, *player, me, Snap(move));
}

// ---- levels ----

namespace {

constexpr int kRepathFrames = 20;
constexpr float kFightReach = 9;  // it closes in on released enemies to this distance
constexpr float kWallMargin = 4;  // closer to a room's wall than this, it is pulled inward

/// Every behaviour of type T in the scene, in the scene's order (inactive objects too).
template <class T>
std::vector<T*> AllOf(World& world) {
  std::vector<T*> out;
  std::vector<GameObject*> stack;
  for (GameObject* root : world.Roots()) {
    stack.assign(1, root);
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (o->destroy_requested()) continue;
      if (T* t = o->Get<T>()) out.push_back(t);
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
  }
  return out;
}

constexpr int kFightStallFrames = 600;  // ten seconds without a kill
constexpr int kCrossFrames = 180;

/// Whether `at` lies inside the room's walls (1.5 beyond its trigger area).
bool RoomHolds(GameObject& room, Vec2 at) {
  const auto* box = room.Get<BoxCollider>();
  if (!box) return false;
  const Vec2 off = glm::abs(at - ToVec2(room.transform().position()));
  return off.x < box->size().x / 2 + 1.5f && off.y < box->size().y / 2 + 1.5f;
}

/// A point just inside a room's trigger area, on the side nearest `me`.
Vec2 RoomDoor(GameObject& room, Vec2 me) {
  const Vec2 c = ToVec2(room.transform().position());
  const auto* box = room.Get<BoxCollider>();
  const float half = box ? box->size().x / 2 : 0;
  return {me.x < c.x ? c.x - half + 1.5f : c.x + half - 1.5f, c.y};
}

}  // namespace

bool Bot::LevelGoal(World& world, Input& input, Vec2 me, Vec2* goal) {
  if (space_down_) input.ReleaseKey("Space"), space_down_ = false;
  chasing_ = false;
  if (!world.FindFirst<LevelLoader>()) return false;
  // Released enemies: go and fight them.
  float d = 0;
  if (GameObject* e = Nearest(world, me, kEnemyTags, 1e9f, &d)) {
    // Close enough to one it can shoot at: it holds its ground; else it goes round the cover
    // to the nearest.
    float seen = 0;
    GameObject* shot = NearestInSight(world, me, kFightReach, &seen);
    const Vec2 at = ToVec2(e->transform().position());
    *goal = shot ? me : at;
    chasing_ = !shot;
    // No kill for a long while (an enemy it cannot find a way to, or a stand-off across cover):
    // it crosses to the middle of the room it fights in and looks again from there.
    const int kills = LevelManager::lvlmanager ? LevelManager::lvlmanager->point : 0;
    if (kills != fight_kills_) fight_kills_ = kills, fight_stall_ = 0;
    if (++fight_stall_ > kFightStallFrames) {
      for (TurnOnEnemy* room : AllOf<TurnOnEnemy>(world))
        if (!room->spawn && RoomHolds(room->game_object(), me))
          *goal = ToVec2(room->game_object().transform().position());
      for (RoomBossScript* room : AllOf<RoomBossScript>(world))
        if (!room->spawnKe1 && RoomHolds(room->game_object(), me))
          *goal = ToVec2(room->game_object().transform().position());
      chasing_ = true;
      if (fight_stall_ > kFightStallFrames + kCrossFrames) fight_stall_ = 0;
    }
    // Near the walls of the room it fights in, it is pulled back toward the middle: a corner is
    // where enemies pin a player.
    auto pull = [&](GameObject& room) {
      const auto* box = room.Get<BoxCollider>();
      if (!box) return;
      const Vec2 c = ToVec2(room.transform().position());
      const Vec2 half = box->size() / 2.0f + 1.5f;
      const Vec2 off = me - c;
      if (std::abs(off.x) > half.x || std::abs(off.y) > half.y) return;
      auto axis = [](float o, float h) {
        const float edge = h - std::abs(o);
        return edge < kWallMargin ? (o > 0 ? -1.0f : 1.0f) * (kWallMargin - edge) / kWallMargin * 2.0f : 0.0f;
      };
      wall_pull_ += Vec2(axis(off.x, half.x), axis(off.y, half.y));
    };
    wall_pull_ = {0, 0};
    for (TurnOnEnemy* room : AllOf<TurnOnEnemy>(world)) pull(room->game_object());
    for (RoomBossScript* room : AllOf<RoomBossScript>(world)) pull(room->game_object());
    return true;
  }
  // A pickup close by, out of the rooms still waiting: walking in for one would start their fight.
  PathService* paths = PathService::Of(world);
  auto reachable = [&](Vec2 to) { return paths && !paths->FindPath(world, me, to).error; };
  std::vector<GameObject*> waiting;
  for (TurnOnEnemy* room : AllOf<TurnOnEnemy>(world))
    if (room->spawn) waiting.push_back(&room->game_object());
  for (RoomBossScript* room : AllOf<RoomBossScript>(world))
    if (room->spawnKe1) waiting.push_back(&room->game_object());
  auto in_waiting_room = [&](Vec2 at) {
    for (GameObject* room : waiting) {
      const auto* box = room->Get<BoxCollider>();
      const Vec2 off = glm::abs(at - ToVec2(room->transform().position()));
      if (box && off.x < box->size().x / 2 + 1.5f && off.y < box->size().y / 2 + 1.5f) return true;
    }
    return false;
  };
  std::vector<Handle<GameObject>> skip = unreachable_;
  while (GameObject* p = Nearest(world, me, kPickupTags, kPickupRange, &d, &skip)) {
    skip.push_back(p);
    const Vec2 at = ToVec2(p->transform().position());
    if (in_waiting_room(at)) continue;
    if (reachable(at)) {
      *goal = at;
      return true;
    }
    unreachable_.push_back(p);
  }
  // The scene change zone, once shown.
  for (ZoneChangeScene* zone : AllOf<ZoneChangeScene>(world)) {
    if (!zone->game_object().active_in_hierarchy()) continue;
    *goal = ToVec2(zone->game_object().transform().position());
    LevelManager* run = LevelManager::lvlmanager.get();
    if (glm::length(*goal - me) < 1.2f && run && run->point > 1) input.PressKey("Space"), space_down_ = true;
    return true;
  }
  // A key it can reach.
  float best = 1e9f;
  bool found = false;
  for (Key* key : AllOf<Key>(world)) {
    if (!key->game_object().active_in_hierarchy()) continue;
    const Vec2 at = ToVec2(key->game_object().transform().position());
    const float k = glm::length(at - me);
    if (k < best && reachable(at)) best = k, *goal = at, found = true;
  }
  if (found) return true;
  // The nearest room that still waits for the player.
  auto waiting_room = [&](GameObject& room) {
    const Vec2 door = RoomDoor(room, me);
    const float k = glm::length(door - me);
    if (k < best && reachable(door)) best = k, *goal = door, found = true;
  };
  for (TurnOnEnemy* room : AllOf<TurnOnEnemy>(world))
    if (room->spawn) waiting_room(room->game_object());
  for (RoomBossScript* room : AllOf<RoomBossScript>(world))
    if (room->spawnKe1) waiting_room(room->game_object());
  return found;
}

Vec2 Bot::Follow(World& world, Vec2 me, Vec2 goal) {
  PathService* paths = PathService::Of(world);
  if (paths && (++path_age_ >= kRepathFrames || glm::length(goal - path_goal_) > 1.0f)) {
    path_age_ = 0;
    path_goal_ = goal;
    const Path p = paths->FindPath(world, me, goal);
    path_ = p.error ? std::vector<Vec2>{} : p.waypoints;
  }
  // The first waypoint not yet reached.
  while (!path_.empty() && glm::length(path_.front() - me) < 0.8f) path_.erase(path_.begin());
  const Vec2 to = path_.empty() ? goal : path_.front();
  const float d = glm::length(to - me);
  return d > 1e-3f ? (to - me) / d : Vec2{0, 0};
}

namespace {

constexpr float kPlayerSpeed = 7;  // units a second at full deflection
constexpr float kLookTimes[] = {0.1f, 0.25f, 0.4f, 0.6f};
constexpr float kBulletClear = 1.1f;  // a bullet's middle nearer than this to the player's hits
constexpr float kChargeClear = 1.5f;  // the same for a charging drill
constexpr float kWallClear = 0.6f;    // the player's body against a wall
constexpr float kLavaClear = 1;       // the player's body and a step of a patrolling pool
constexpr float kRoomEdge = 3;        // nearer a room's wall than this is a corner to be pinned in

struct Mover {
  Vec2 at, velocity;
  float keep;  // the distance it is kept at
  bool charging;
  float weight = 0;      // of the cost of coming nearer than `keep`
  float chase_keep = 0;  // `keep` while it goes round cover after an enemy
};

/// The distance from `p` to the box `half` around `c` (negative inside).
float BoxDistance(Vec2 p, Vec2 c, Vec2 half) {
  const Vec2 d = glm::abs(p - c) - half;
  return glm::length(glm::max(d, Vec2(0, 0))) + std::min(std::max(d.x, d.y), 0.0f);
}

Vec2 VelocityOf(GameObject& o) {
  const Body* b = o.Get<Body>();
  return b ? b->velocity() : Vec2(0, 0);
}

}  // namespace

Vec2 Bot::LevelMove(World& world, Vec2 me, Vec2 way) {
  std::vector<Mover> enemies, bullets;
  // Per kind: ranged, drill, crawler (too quick to run from), boss. A drill winds up for its
  // charge only within six units of the player, and its charge outruns a player: kept beyond
  // that, it never charges.
  const float keeps[] = {6, 8, 2, 6};
  const float weights[] = {0.5f, 3, 0.5f, 0.5f};
  const float chase_keeps[] = {3, 7.5f, 2, 3};  // going round cover after one it cannot hit
  // A fight without a kill for long is a stand-off across cover: then an enemy it cannot see is
  // let come near (it cannot charge or shoot through the cover either).
  const bool stand_off = fight_stall_ > kFightStallFrames;
  for (size_t i = 0; i < std::size(kEnemyTags); ++i)
    for (GameObject* e : world.FindAllWithTag(kEnemyTags[i])) {
      const Enemy2* drill = e->Get<Enemy2>();
      const Vec2 at = ToVec2(e->transform().position());
      const bool hidden = stand_off && glm::length(at - me) > 2.5f && !InSight(world, me, at);
      const float keep = hidden ? std::min(keeps[i], 3.0f) : keeps[i];
      const float chase_keep = hidden ? std::min(chase_keeps[i], 3.0f) : chase_keeps[i];
      enemies.push_back({at, VelocityOf(*e), keep, drill && drill->go, weights[i], chase_keep});
    }
  for (GameObject* b : world.FindAllWithTag("EnemyBullet"))
    bullets.push_back({ToVec2(b->transform().position()), VelocityOf(*b), 0, false, 0, 0});
  struct Area {
    Vec2 c, half;
  };
  std::vector<Area> lava;
  for (GameObject* l : world.FindAllWithTag("Lava"))
    if (const auto* box = l->Get<BoxCollider>())
      lava.push_back({ToVec2(l->transform().position()),
                      box->size() * 0.5f * glm::abs(Vec2(l->transform().lossy_scale()))});
  // The room it stands in: its walls are 1.5 beyond the trigger area.
  std::optional<Area> room;
  auto look = [&](GameObject& o) {
    const auto* box = o.Get<BoxCollider>();
    if (!box) return;
    const Area a{ToVec2(o.transform().position()), box->size() * 0.5f + 1.5f};
    if (BoxDistance(me, a.c, a.half) < 0) room = a;
  };
  for (TurnOnEnemy* r : AllOf<TurnOnEnemy>(world)) look(r->game_object());
  for (RoomBossScript* r : AllOf<RoomBossScript>(world)) look(r->game_object());
  const bool fighting = !enemies.empty();

  PhysicsWorld* physics = PhysicsWorld::Of(world);
  Vec2 best{0, 0};
  float best_cost = std::numeric_limits<float>::infinity();
  for (int k = -1; k < 8; ++k) {
    const Vec2 dir = k < 0 ? Vec2(0, 0) : Vec2(std::cos(k * 0.7853982f), std::sin(k * 0.7853982f));
    float cost = 0;
    float reach = kPlayerSpeed * kLookTimes[std::size(kLookTimes) - 1];
    if (k >= 0 && physics)
      if (auto hit = physics->Raycast(me, dir, reach + kWallClear, kWallLayers, QueryTriggers::kIgnore))
        reach = std::max(0.0f, hit->distance - kWallClear), cost += 1;
    for (float t : kLookTimes) {
      const Vec2 p = me + dir * std::min(kPlayerSpeed * t, reach);
      for (const Mover& b : bullets) {
        const float d = glm::length(p - (b.at + b.velocity * t));
        if (d < kBulletClear) cost += 40 * (kBulletClear - d);
      }
      for (const Mover& e : enemies)
        if (e.charging) {
          const float d = glm::length(p - (e.at + e.velocity * t));
          if (d < kChargeClear) cost += 30 * (kChargeClear - d);
        }
      for (const Area& l : lava)
        if (BoxDistance(p, l.c, l.half) < kLavaClear) cost += 25;
    }
    const Vec2 p = me + dir * std::min(kPlayerSpeed * 0.4f, reach);
    for (const Mover& e : enemies) {
      const float r = glm::length(p - (e.at + e.velocity * 0.4f));
      // Going round cover after one it cannot hit, it lets them come nearer.
      const float keep = chasing_ ? std::min(e.keep, e.chase_keep) : e.keep;
      if (r < keep) cost += (keep - r) * (keep - r) * e.weight;
    }
    if (room && fighting) {
      // Stronger than any crowd's push: enemies that drive it into a corner pin it there. Each
      // wall counts, so a corner costs more than a wall.
      const Vec2 off = glm::abs(p - room->c);
      for (int a = 0; a < 2; ++a) {
        const float edge = room->half[a] - off[a];
        if (edge < kRoomEdge) cost += (kRoomEdge - edge) * (kRoomEdge - edge) * 5.0f;
      }
    }
    cost -= glm::dot(dir, way) * (fighting && !chasing_ ? 1.5f : 4.0f);
    if (cost < best_cost - 1e-4f) best_cost = cost, best = dir;
  }
  return best;
}

// ---- the skill ----

namespace {

constexpr float kCrowdRadius = 4.5f;      // enemies this close make a crowd
constexpr int kCrowd = 2;                 // this many of them
constexpr float kDashReach = 7;           // about ten times the walking speed for a tenth of a second
constexpr float kDashLane = 1.2f;         // half the width of the lane a dash clears
constexpr float kCornered = 2.5f;         // an enemy this close: get out
constexpr float kLowHealth = 0.5f;        // of the maximum: turn invulnerable sooner
constexpr float kSpentExplosion = 0.75f;  // radius below which an explosion is not worth a press

struct EnemyView {
  int crowd = 0;  // within kCrowdRadius
  float nearest = 1e9f;
  int ahead = 0;  // in the lane of a dash along the movement stick
};

EnemyView LookAround(World& world, Vec2 me, Vec2 heading) {
  EnemyView view;
  for (const char* tag : kEnemyTags)
    for (GameObject* e : world.FindAllWithTag(tag)) {
      const Vec2 to = ToVec2(e->transform().position()) - me;
      const float d = glm::length(to);
      view.nearest = std::min(view.nearest, d);
      view.crowd += d < kCrowdRadius;
      const float along = glm::dot(to, heading);
      if (along > 0 && along < kDashReach && std::abs(heading.x * to.y - heading.y * to.x) < kDashLane)
        ++view.ahead;
    }
  return view;
}

/// Enemies within `radius` of `me` (their centres a little outside still count: they overlap).
int EnemiesWithin(World& world, Vec2 me, float radius) {
  int n = 0;
  for (const char* tag : kEnemyTags)
    for (GameObject* e : world.FindAllWithTag(tag))
      n += glm::length(ToVec2(e->transform().position()) - me) < radius + 0.4f;
  return n;
}

bool LavaNear(World& world, Vec2 at) {
  for (GameObject* lava : world.FindAllWithTag("Lava"))
    if (glm::length(ToVec2(lava->transform().position()) - at) < kLavaRadius) return true;
  return false;
}

}  // namespace

void Bot::UseSkill(World& world, Input& input, GameObject& player, Vec2 me, Vec2 move) {
  LevelManager* run = LevelManager::lvlmanager.get();
  const Skill* skill = run ? run->skill : nullptr;
  if (!skill) return;
  auto* hero = player.Get<Player>();
  const float health = hero && hero->maxHealth > 0 ? float(hero->currentHealth) / hero->maxHealth : 1;

  if (skill->name() == "SkillDash") {
    auto* dash = player.Get<SkillDash>();
    const float speed = glm::length(move);
    if (!dash || dash->direction1 != 0 || dash->delayDash > 0 || speed < 0.5f) return;
    const Vec2 heading = move / speed;
    const EnemyView view = LookAround(world, me, heading);
    const bool crowded = view.crowd >= kCrowd || view.nearest < kCornered;
    const bool line = view.ahead >= 2;
    if ((crowded || line) && !LavaNear(world, me + heading * kDashReach)) input.PressButton("BtnSkill");
    return;
  }

  if (skill->name() == "SkillKebal") {
    auto* kebal = player.Get<SkillKebal>();
    if (!kebal) return;
    if (kebal->direction == 0) {
      if (kebal->delayKebal > 0) return;
      const EnemyView view = LookAround(world, me, {0, 1});
      if (view.crowd >= kCrowd || view.nearest < kCornered ||
          (health < kLowHealth && view.nearest < kAimRange))
        input.PressButton("BtnSkill");
      return;
    }
    if (!kebal->secondClick || kebal->secondClickOn) return;
    // The explosion's reach now: the field's circle at the scale it would be set to.
    GameObject* field = kebal->sentuhColliderDestroy.get();
    auto* circle = field ? field->Get<CircleCollider>() : nullptr;
    const float radius = circle ? circle->radius() * std::abs(kebal->localScaleCollider) : 0;
    if (radius < kSpentExplosion) return;  // spent: the invulnerable rest of the phase is all it gives
    const int inside = EnemiesWithin(world, me, radius);
    if (inside >= kCrowd || (inside >= 1 && radius < 3)) input.PressButton("BtnSkill");
  }
}

}  // namespace emberfall
