// The spawners' random choices: a spot on the circle around a centre, a template from a list.

#include "platform/core/random_spawn.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/random.h"
#include "platform/core/world.h"

namespace emberfall {
namespace {

// Checks random placement on a circle and random choice from a list of object handles. Every test
// that draws seeds the shared GameRandom first, so its outcome does not depend on which tests ran
// earlier. The list tests make their objects in the fixture's World.
TEST(RandomPointOnCircle, IsAlwaysExactlyTheRadiusAway) {
  GameRandom().Seed(3);
  for (int i = 0; i < 2000; ++i) {
    const Vec3 p = RandomPointOnCircle({4, -2, 7}, 10);
    ASSERT_NEAR(Distance2D(p, {4, -2, 0}), 10, 1e-4f) << i;
    // The centre's z of 7 is not carried over; the point lies at z 0.
    ASSERT_EQ(p.z, 0) << i;
  }
}

TEST(RandomPointOnCircle, GoesAllTheWayRound) {
  GameRandom().Seed(9);
  bool quadrant[4] = {};
  for (int i = 0; i < 200; ++i) {
    const Vec3 p = RandomPointOnCircle({0, 0, 0}, 1);
    // Negative x adds 1 and negative y adds 2, so (-,+) is quadrant 1 and (-,-) is quadrant 3.
    quadrant[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)] = true;
  }
  for (int q = 0; q < 4; ++q) EXPECT_TRUE(quadrant[q]) << "quadrant " << q;
}

class PickTemplateTest : public ::testing::Test {
 protected:
  std::vector<Handle<GameObject>> Objects(int n) {
    std::vector<Handle<GameObject>> list;
    for (int i = 0; i < n; ++i) list.push_back(world_.CreateObject("Option " + std::to_string(i)));
    return list;
  }
  World world_;
};

TEST_F(PickTemplateTest, ChoosesEveryEntryAboutEquallyOften) {
  const auto list = Objects(3);
  GameRandom().Seed(4);
  int counts[3] = {};
  for (int i = 0; i < 3000; ++i) {
    GameObject* picked = PickTemplate(list);
    ASSERT_NE(picked, nullptr);
    for (int k = 0; k < 3; ++k) counts[k] += picked == list[k].get();
  }
  for (int k = 0; k < 3; ++k) {
    // An even split is 1000 each with a standard deviation of about 26, so 150 either way is wide.
    EXPECT_GT(counts[k], 850) << "entry " << k;
    EXPECT_LT(counts[k], 1150) << "entry " << k;
  }
}

TEST_F(PickTemplateTest, AnEmptyListGivesNothingAndDrawsNothing) {
  // A spawner with nothing to drop must not move the run's random sequence on.
  GameRandom().Seed(6);
  EXPECT_EQ(PickTemplate({}), nullptr);
  const float next = GameRandom().Value();
  GameRandom().Seed(6);
  // Had the empty pick drawn a number, `next` would be the second value after the seed instead of
  // the first.
  EXPECT_EQ(GameRandom().Value(), next);
}

TEST_F(PickTemplateTest, AChosenEntryThatIsGoneGivesNothing) {
  auto list = Objects(1);
  list.push_back(Handle<GameObject>());  // never set
  world_.Destroy(list[0].get());
  // The frame lets the requested destruction take place. After it both handles are empty, so
  // either pick must give null.
  world_.Frame(1 / 60.0f);
  GameRandom().Seed(2);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PickTemplate(list), nullptr);
}

}  // namespace
}  // namespace emberfall
