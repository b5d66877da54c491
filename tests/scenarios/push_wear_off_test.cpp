// A drill charges a player who gives no input: the player moves only while the drill pushes
// and stands still soon after their bodies part, in the open and with other enemies around.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enemies/enemy2.h"
#include "platform/physics/body.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

/// Whether the two bodies end the last step touching through solid shapes.
bool Touching(const Body* a, const Body* b) {
  if (!a || !b || !a->b2body() || !b->b2body()) return false;
  for (const b2ContactEdge* e = a->b2body()->GetContactList(); e; e = e->next)
    if (e->other == b->b2body() && e->contact->IsTouching() && !e->contact->GetFixtureA()->IsSensor() &&
        !e->contact->GetFixtureB()->IsSensor())
      return true;
  return false;
}

struct Sample {
  float time;
  Vec2 at;
  bool pushed;
};

/// `seconds` of 60 Hz frames, the player's position and contact after each.
std::vector<Sample> RunFrames(ArenaWorld& arena, const Body* player, const Body* drill, float seconds) {
  std::vector<Sample> samples;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    arena.Frames(1);
    samples.push_back(
        {static_cast<float>(arena.world->clock().time), player->position(), Touching(player, drill)});
  }
  return samples;
}

// clang-format off
struct PushCase { const char* name; Vec2 drill_at; float seconds; };
const PushCase kPushCases[] = {
  {"drill east, inside its stop distance", {3, 0}, 6},
  {"drill north, approaching first", {0, 10}, 8},
  {"drill south-west", {-3, -3}, 6},
};
// clang-format on

TEST(PushWearOffTest, AStillPlayerMovesOnlyWhileAChargePushesItAndStandsStillWithinAFifthOfASecond) {
  for (const PushCase& c : kPushCases) {
    SCOPED_TRACE(c.name);
    ArenaWorld arena(5);
    arena.SpawnRunState();
    Player* p = arena.SpawnPlayer({0, 0});
    p->currentHealth = 100000;
    GameObject* rig = arena.Spawn("EnemyDrill", c.drill_at);
    const Body* drill = Mover(rig)->Get<Body>();
    const Body* body = arena.player->Get<Body>();
    const std::vector<Sample> s = RunFrames(arena, body, drill, c.seconds);

    int pushed_frames = 0;
    float last_push = -1;
    float moved_free = 0;  // distance walked by the player more than 0.2 s after any push
    float pushed_distance = 0;
    float episode = 0, longest_episode = 0;  // seconds of one unbroken push
    for (size_t i = 1; i < s.size(); ++i) {
      const float step = glm::length(s[i].at - s[i - 1].at);
      if (!s[i].pushed && !s[i - 1].pushed) episode = 0;
      if (s[i].pushed || s[i - 1].pushed) {
        ++pushed_frames;
        last_push = s[i].time;
        pushed_distance += step;
        episode += s[i].time - s[i - 1].time;
        longest_episode = std::max(longest_episode, episode);
      } else if (last_push < 0 || s[i].time - last_push > 0.2f) {
        moved_free += step;
      }
    }
    EXPECT_GT(pushed_frames, 0) << "the drill reached the player";
    EXPECT_GT(pushed_distance, 0.05f) << "a charge still shoves";
    EXPECT_LT(moved_free, 1e-4f) << "the push wore off";
    EXPECT_LT(longest_episode, 0.6f) << "a charge shoves only briefly";
  }
}

}  // namespace
}  // namespace emberfall::test
