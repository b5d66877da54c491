#pragma once
// The built-in bot: plays the current scene as a fair player would, only through the inputs a
// player has (the two sticks and the HUD buttons). It keeps its distance from enemies, walks to
// pickups, walks a round of the arena when nothing else calls, stays out of lava, aims at the
// nearest enemy and fires, and presses the ultimate when the stack pays for one. With the dash it
// dashes out of a crowd or through a line of enemies; with the invulnerability skill it turns
// invulnerable when surrounded and sets the explosion off while it still reaches enemies.
// Deterministic: the same world gives the same inputs.
//
// In a level scene it also follows the level: through the path grid it walks to the enemies
// that are out, else to a key it can reach, else into the next room that waits for the player,
// and once the scene change zone shows (and the run has more than one kill), into the zone,
// where it presses Space.
//
// With `continue_runs` it also goes on after the player's death: a second after the player fell
// it presses the death screen's continue (long runs, soak tests); in a scene without a death
// screen it brings the player back at full health itself.

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class GameObject;
class Input;
class World;

class Bot {
 public:
  /// Sets this frame's stick values and button presses from what the world shows now. Call
  /// after Input::BeginFrame and before World::Frame.
  void Drive(World& world, Input& input);

  bool continue_runs = false;
  /// When not zero, the bot roams along this direction for good (the open arena goes on without
  /// end) instead of walking rounds about where it started.
  Vec2 heading{0, 0};
  /// Runs continued so far.
  int continues() const { return continues_; }

 private:
  void ContinueRun(World& world);
  /// Presses the skill button when the held skill is worth using now; `move` is this frame's
  /// movement stick.
  void UseSkill(World& world, Input& input, GameObject& player, Vec2 me, Vec2 move);
  /// In a level scene: where to go next (false when nothing of the level calls), and Space in
  /// the zone.
  bool LevelGoal(World& world, Input& input, Vec2 me, Vec2* goal);
  /// The movement toward `goal` along the path grid (straight when no path is known).
  Vec2 Follow(World& world, Vec2 me, Vec2 goal);
  /// In a level scene: of the eight stick directions and standing still, the one whose next
  /// half second best keeps clear of bullets, charges, lava, the enemies' reach and the room's
  /// walls while going along `way`.
  Vec2 LevelMove(World& world, Vec2 me, Vec2 way);

  int dead_frames_ = 0;
  Vec2 home_{0, 0};  // where the player stood when the bot first saw it
  bool has_home_ = false;
  int roam_corner_ = 0;
  int goal_id_ = 0;    // what it walks to: a pickup's entity index, or -1 - a roam corner
  float closest_ = 0;  // the nearest it has been to it
  int frames_without_progress_ = 0;
  std::vector<Handle<GameObject>> unreachable_;
  int continues_ = 0;
  bool space_down_ = false;  // Space pressed last frame: released in this one
  std::vector<Vec2> path_;   // waypoints toward path_goal_
  Vec2 path_goal_{1e9f, 1e9f};
  int path_age_ = 0;             // frames since the path was asked for
  Vec2 level_goal_{1e9f, 1e9f};  // the level goal it measures its progress to
  float level_best_ = 0;         // the nearest it has been to it
  int level_stall_ = 0;          // frames without getting nearer
  int sidestep_ = 0;             // frames of sidestep left
  float sidestep_side_ = 1;
  Vec2 wall_pull_{0, 0};
  bool chasing_ = false;  // enemies are out, none of them in its line of fire
  int fight_kills_ = 0;   // the run's kills when it last saw one
  int fight_stall_ = 0;   // frames of a fight since then  // this frame's pull away from
                          // the walls of the room it fights in
};

}  // namespace emberfall
