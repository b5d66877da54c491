// What the physics layer hands to Box2D stays finite: non-finite values from game code are
// refused with one warning per body, a body pinned between crates does not blow up, and the
// body budget refuses bodies past it with one warning.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "support/engine_types.h"

namespace emberfall {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// Collects the warnings logged while it lives.
class Warnings {
 public:
  Warnings() {
    previous_ = SetLogSink([this](LogLevel level, std::string_view text) {
      if (level != LogLevel::Info) lines.emplace_back(text);
    });
  }
  ~Warnings() { SetLogSink(previous_); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

class PhysicsGuardTest : public testing::Test {
 protected:
  void SetUp() override {
    test::RegisterEngineTypes();
    physics_ = world_.AddSystem(std::make_unique<PhysicsWorld>());
  }
  GameObject* Ball(const char* name, Vec2 at) {
    GameObject* o = world_.CreateObject(name);
    o->transform().set_position({at.x, at.y, 0});
    o->Add<Body>();
    o->Add<CircleCollider>()->set_radius(0.5f);
    return o;
  }
  GameObject* Crate(Vec2 at, float size = 1.2f) {
    GameObject* o = world_.CreateObject("Crate");
    o->transform().set_position({at.x, at.y, 0});
    o->Add<BoxCollider>()->set_size({size, size});
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(world_.clock().fixed_delta);
  }
  /// The largest impulse that any contact of `body` carries into the next step.
  static float LargestCarriedImpulse(const Body& body) {
    float largest = 0;
    for (const b2ContactEdge* e = body.b2body()->GetContactList(); e; e = e->next) {
      const b2Manifold* m = e->contact->GetManifold();
      for (int i = 0; i < m->pointCount; ++i)
        largest =
            std::max({largest, std::abs(m->points[i].normalImpulse), std::abs(m->points[i].tangentImpulse)});
    }
    return largest;
  }

  World world_;
  PhysicsWorld* physics_ = nullptr;
};

#ifdef NDEBUG  // a debug build asserts instead (see the death test below)

// clang-format off
struct BadInput {
  const char* name;
  void (*feed)(Body&);
};
const BadInput kBadInputs[] = {
  {"position",         [](Body& b) { b.SetPosition({kNaN, 0}); }},
  {"infinite position",[](Body& b) { b.SetPosition({0, kInf}); }},
  {"velocity",         [](Body& b) { b.set_velocity({kNaN, kNaN}); }},
  {"infinite velocity",[](Body& b) { b.set_velocity({-kInf, 0}); }},
  {"force",            [](Body& b) { b.AddForce({kInf, 0}); }},
  {"relative force",   [](Body& b) { b.AddRelativeForce({0, kNaN}); }},
  {"impulse",          [](Body& b) { b.AddImpulse({kNaN, 1}); }},
  {"move target",      [](Body& b) { b.MoveTo({kInf, kInf}); }},
  {"rotation",         [](Body& b) { b.SetRotation(kNaN); }},
  {"angular velocity", [](Body& b) { b.set_angular_velocity(kInf); }},
  {"mass and drag",    [](Body& b) { b.set_mass(kNaN); b.set_linear_drag(kInf); }},
  {"object position",  [](Body& b) { b.game_object().transform().set_position({kNaN, 2, 0}); }},
  {"object rotation",  [](Body& b) { b.game_object().transform().set_rotation(Quat(kNaN, 0, 0, 1)); }},
};
// clang-format on

TEST_F(PhysicsGuardTest, ANonFiniteValueIsRefusedOnceAndTheBodyKeepsItsLastFiniteOne) {
  GameObject* previous = nullptr;
  for (const BadInput& input : kBadInputs) {
    SCOPED_TRACE(input.name);
    if (previous) world_.Destroy(previous);
    GameObject* o = previous = Ball("Ball", {1, 2});
    Body* body = o->Get<Body>();
    body->set_velocity({3, 0});
    Steps(1);
    const Vec2 at = body->position();
    Warnings warnings;
    input.feed(*body);
    input.feed(*body);  // again: still one line
    Steps(1);
    EXPECT_NEAR(body->position().x, at.x + 3 * 0.02f, 1e-4f) << "it went on as before";
    EXPECT_NEAR(body->position().y, at.y, 1e-4f);
    EXPECT_NEAR(body->velocity().x, 3, 1e-4f);
    EXPECT_NEAR(body->rotation(), 0, 1e-3f);
    EXPECT_FLOAT_EQ(body->mass(), 1);
    EXPECT_NEAR(o->transform().position().x, body->position().x, 1e-4f) << "its object is where it is";
    EXPECT_TRUE(std::isfinite(ZDegrees(o->transform().rotation())));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("Ball: Body: refused a non-finite"), std::string::npos)
        << warnings.lines[0];
  }
}

TEST_F(PhysicsGuardTest, ACollisionShapeThatIsNotFiniteIsNotBuilt) {
  Warnings warnings;
  GameObject* crate = Crate({0, 0}, kInf);
  GameObject* disc = world_.CreateObject("Disc");
  disc->transform().set_local_scale({kNaN, 1, 1});
  disc->Add<CircleCollider>();
  Steps(2);
  EXPECT_FALSE(crate->Get<BoxCollider>()->live());
  EXPECT_FALSE(disc->Get<CircleCollider>()->live());
  EXPECT_EQ(warnings.lines.size(), 2u);
}

#else

TEST_F(PhysicsGuardTest, ADebugBuildStopsAtANonFiniteValue) {
  GameObject* o = Ball("Ball", {0, 0});
  EXPECT_DEATH(o->Get<Body>()->set_velocity({kNaN, 0}), "non-finite");
}

#endif

// The stress arena's abort: a drilling enemy stood against crates on its left while the crate
// spawner, which drops crates on a circle round the player without looking what is there, kept
// dropping them onto it from the right. Held overlapping crates on opposite sides and walked into
// them every frame, it could not be pushed out; from the eleventh crate on, the impulses its
// contacts carried from step to step grew by about 6 % a step until they overflowed and made it
// NaN.
TEST_F(PhysicsGuardTest, ABodyPinnedBetweenCratesItOverlapsStaysFiniteAndCalm) {
  // clang-format off
  const Vec2 crates[] = {{12.11f, 12.79f}, {12.18f, 12.01f}, {12.19f, 11.90f}, {12.20f, 11.42f}, {12.15f, 12.39f},
                         {12.14f, 12.56f}, {10.83f, 10.83f}, {12.27f, 11.30f}, {10.21f, 12.07f}, {10.33f, 12.90f}};
  // clang-format on
  for (Vec2 c : crates) Crate(c);
  GameObject* drill = world_.CreateObject("Drill");
  drill->transform().set_position({11.2f, 11.94f, 0});
  Body* body = drill->Add<Body>();
  body->set_linear_drag(10);
  body->set_angular_drag(10);
  drill->Add<CircleCollider>()->set_radius(0.55f);
  GameObject* bit = world_.CreateObject("Bit", drill);  // the drill's trigger, ahead of it
  bit->transform().set_local_position({0, 0.72f, 0});
  auto* trigger = bit->Add<CircleCollider>();
  trigger->set_radius(0.3f);
  trigger->set_is_trigger(true);
  Steps(1);
  // The jam as it stood 48 s later: the opposing contacts carry impulses near a float's limit.
  for (b2ContactEdge* e = body->b2body()->GetContactList(); e; e = e->next) {
    b2Manifold* m = e->contact->GetManifold();
    for (int i = 0; i < m->pointCount; ++i)
      m->points[i].normalImpulse = 3e38f, m->points[i].tangentImpulse = 1e38f;
  }
  Warnings warnings;
  for (int step = 0; step < 600; ++step) {
    const Vec3 p = drill->transform().position();
    drill->transform().set_position(p + Vec3(-0.05f, -0.003f, 0));  // it walks toward the player
    body->SetRotation(93.4f);                                       // facing it
    Steps(1);
    ASSERT_TRUE(std::isfinite(body->position().x) && std::isfinite(body->position().y)) << "step " << step;
  }
  EXPECT_LT(LargestCarriedImpulse(*body), 1e5f);
  EXPECT_LT(glm::length(body->velocity()), 1e3f);
  EXPECT_NEAR(body->position().x, 11.2f, 0.5f) << "still pinned, not flung away";
  EXPECT_TRUE(warnings.lines.empty());
}

// ---- the body budget ----

TEST_F(PhysicsGuardTest, BodiesPastTheBudgetAreRefusedWithOneWarning) {
  EXPECT_EQ(physics_->body_budget(), PhysicsWorld::kBodyBudget);
  physics_->set_body_budget(5);
  Warnings warnings;
  std::vector<GameObject*> balls;
  for (int i = 0; i < 4; ++i) balls.push_back(Ball("Ball", {2.0f * i, 0}));
  for (int i = 0; i < 6; ++i) Crate({0, 10});
  EXPECT_FALSE(physics_->HasRoomFor(2));
  EXPECT_TRUE(physics_->HasRoomFor(1));
  Steps(3);
  EXPECT_EQ(physics_->body_count(), 5);
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_NE(warnings.lines[0].find("Crate: refused a physics body: the world holds 5, its budget"),
            std::string::npos)
      << warnings.lines[0];
  // Room again: the next one fits, and a later refusal warns again.
  world_.Destroy(balls[0]);
  Steps(1);
  Ball("Late", {0, -5});
  Ball("Later", {0, -8});
  EXPECT_EQ(physics_->body_count(), 5);
  EXPECT_EQ(warnings.lines.size(), 2u);
}

TEST_F(PhysicsGuardTest, AScenePastTheBudgetLoadsWithOneWarningInsteadOfCrashing) {
  const auto dir = std::filesystem::temp_directory_path() / "emberfall-budget-test";
  std::filesystem::create_directories(dir);
  const std::string scene = (dir / "pile.json").string();
  {
    // Crates piled on one spot and balls among them: every pair overlaps.
    std::ofstream out(scene);
    out << R"({"objects": [)";
    for (int i = 0; i < 40; ++i)
      out << (i ? "," : "")
          << R"({"name": "Crate", "position": [0.01, 0], "components": [{"type": "BoxCollider", "size": [1, 1]}]})";
    for (int i = 0; i < 10; ++i)
      out << R"(,{"name": "Ball", "position": [0, 0.02], "components": [{"type": "Body"}, )"
          << R"({"type": "CircleCollider", "radius": 0.5}]})";
    out << "]}";
  }
  physics_->set_body_budget(30);
  DataLoader loader(GameDataPath());
  world_.set_data(&loader);
  Warnings warnings;
  ASSERT_TRUE(loader.LoadSceneFile(world_, scene)) << loader.last_error();
  Steps(5);
  EXPECT_EQ(physics_->body_count(), 30);
  EXPECT_EQ(warnings.lines.size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace emberfall
