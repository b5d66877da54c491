// What moves by itself after the late frame ticks: particle emission, lifetimes and the cap,
// trails, animator tweens and the follow camera, all on the scaled game clock.

#include <gtest/gtest.h>

#include "platform/data/data_loader.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/follow_camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/image.h"
#include "support/draw_fixture.h"

namespace emberfall {
namespace {

using test::ClickCounter;
using test::DrawTest;

// The step of each simulated frame. Frame counts in the cases turn into seconds by dividing by 60,
// so 30 frames are half a second and 150 are 2.5.
constexpr float kFrame = 1 / 60.0f;

class EffectsTest : public DrawTest {
 protected:
  // Passing false only leaves out the explicit Play(): the object is active, so Add alone already
  // starts an emitter that plays on awake. With the rate at 0 it then gives off nothing by rate,
  // and a case can set its fields before calling Play() or Emit().
  ParticleEmitter* MakeEmitter(bool play = true) {
    GameObject* o = world().CreateObject("Emitter");
    auto* e = o->Add<ParticleEmitter>();
    e->startLifetime = 100;  // nothing dies unless a case says so
    e->rateOverTime = 0;
    if (play) e->Play();
    return e;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world().Frame(kFrame);
  }
};

// One emitter setup, run for `frames` steps of kFrame. `emitted` is checked against the total
// given off and against the number alive.
struct EmissionCase {
  const char* what;
  float rate;
  std::vector<ParticleBurst> bursts;
  float duration;
  bool loop;
  int frames;
  int emitted;
};

// Rate and bursts add up within a cycle, and looping starts the bursts over. 150 frames are 2.5 s,
// so a 1 s cycle begins at 0, 1 and 2 s and its burst of 5 gives 15. Without looping, 20 a second
// for 1 s plus a burst of 3 gives 23, and the two further seconds add nothing.
TEST_F(EffectsTest, EmitsByRateAndBurstsOverItsCycles) {
  const EmissionCase cases[] = {
      {"10 a second for a second", 10, {}, 5, true, 60, 10},
      {"10 a second for half a second", 10, {}, 5, true, 30, 5},
      {"a burst at the start", 0, {{0, 30}}, 5, true, 1, 30},
      {"bursts in the cycle", 0, {{0, 5}, {0.5f, 7}}, 5, true, 45, 12},
      {"a looping cycle repeats its bursts", 0, {{0, 5}}, 1, true, 150, 15},
      {"a cycle that does not loop ends", 20, {{0, 3}}, 1, false, 180, 23},
  };
  for (const EmissionCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    ParticleEmitter* e = MakeEmitter(false);
    e->rateOverTime = c.rate;
    e->bursts = c.bursts;
    e->duration = c.duration;
    e->loop = c.loop;
    // Called once the fields are set, so that the cycle, with its burst at time 0, runs on this
    // case's values.
    e->Play();
    Run(c.frames);
    EXPECT_EQ(e->emittedCount(), c.emitted);
    // Equal to the total because the 100 s lifetime outlasts the longest case, which runs 3 s.
    EXPECT_EQ(e->particleCount(), c.emitted);
  }
}

// A second at this rate asks for 1000 particles, twenty times the cap. An explicit Emit() is held
// to the same cap as the rate.
TEST_F(EffectsTest, NoMoreThanTheCapAreAlive) {
  ParticleEmitter* e = MakeEmitter();
  e->rateOverTime = 1000;
  e->maxParticles = 50;
  Run(60);
  EXPECT_EQ(e->particleCount(), 50);
  e->Emit(10);
  EXPECT_EQ(e->particleCount(), 50);
}

// Emission and life end at different times: the cycle is over at 0.1 s, while the burst from the
// first frame lives for 0.5 s. isEmitting() follows the first and isPlaying() the second.
TEST_F(EffectsTest, ParticlesDieAtTheEndOfTheirLifetimeAndPlayingEndsWithThem) {
  ParticleEmitter* e = MakeEmitter(false);
  e->startLifetime = 0.5f;
  e->loop = false;
  e->duration = 0.1f;
  e->bursts = {{0, 4}};
  e->Play();
  Run(1);
  EXPECT_EQ(e->particleCount(), 4);
  EXPECT_TRUE(e->isPlaying());
  Run(20);  // 0.35 s
  EXPECT_EQ(e->particleCount(), 4);
  EXPECT_FALSE(e->isEmitting());
  EXPECT_TRUE(e->isPlaying()) << "until its last particle has died";
  // 31 frames in all, about 0.52 s, just past the lifetime.
  Run(10);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());
}

TEST_F(EffectsTest, StopEndsEmissionButNotTheParticlesAlive) {
  ParticleEmitter* e = MakeEmitter();
  e->rateOverTime = 60;
  Run(30);
  const int alive = e->particleCount();
  EXPECT_EQ(alive, 30);
  e->Stop();
  // False at once though 30 particles are still alive, unlike a cycle that runs out, which counts
  // as playing until its last particle dies.
  EXPECT_FALSE(e->isPlaying());
  Run(30);
  EXPECT_EQ(e->particleCount(), alive);
  e->Clear();
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(EffectsTest, APausedClockFreezesParticles) {
  ParticleEmitter* e = MakeEmitter();
  e->rateOverTime = 60;
  e->startLifetime = 0.5f;
  Run(10);
  const int alive = e->particleCount();
  world().clock().time_scale = 0;
  // Two seconds of frames, four lifetimes: particles that aged would all be gone, and an emitter
  // still running would have added more.
  Run(120);
  EXPECT_EQ(e->particleCount(), alive) << "neither emitted nor aged";
  world().clock().time_scale = 1;
  Run(60);
  // Emission and deaths balance once a full lifetime has passed: 60 a second times 0.5 s is 30.
  // The margin of one allows for a birth and a death falling on neighbouring frames.
  EXPECT_NEAR(e->particleCount(), 30, 1) << "half a second of lifetime at 60 a second";
}

TEST_F(EffectsTest, PlayOnAwakeStartsWithTheObjectAndDeactivationClears) {
  GameObject* o = world().CreateObject("Effect");
  // Switched off before the emitter is added, since adding it to an active object would start it
  // right away.
  o->SetActive(false);
  auto* e = o->Add<ParticleEmitter>();
  e->rateOverTime = 60;
  EXPECT_FALSE(e->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(e->isPlaying());
  Run(10);
  EXPECT_GT(e->particleCount(), 0);
  o->SetActive(false);
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_FALSE(e->isPlaying());

  GameObject* quiet = world().CreateObject("Quiet");
  ParticleEmitter* q = quiet->Add<ParticleEmitter>();  // added to an active object: plays at once
  EXPECT_TRUE(q->isPlaying());
}

TEST_F(EffectsTest, WorldParticlesStayWhereTheyWereEmittedLocalOnesFollow) {
  MakeCamera();
  ParticleEmitter* e = MakeEmitter(false);
  // With no speed and no spread the particle stays exactly where it was emitted, so a single pixel
  // tells where that is. The view has 10 pixels a unit: x 0 is pixel 100 and x 3 is pixel 130.
  e->startSpeed = 0;
  e->radius = 0;
  e->startSize = 1;
  e->startColor = {1, 0, 0, 1};
  e->simulationSpace = ParticleEmitter::Space::World;
  e->Emit(1);
  e->game_object().transform().set_position({3, 0, 0});
  Render(200, 100);
  EXPECT_GT(Pixel(100, 50).r, 200) << "still at the origin";
  EXPECT_LT(Pixel(130, 50).r, 50);
  e->Clear();
  e->simulationSpace = ParticleEmitter::Space::Local;
  e->Emit(1);
  Render(200, 100);
  EXPECT_GT(Pixel(130, 50).r, 200) << "with the object";
}

// `mask` has one bit per layer, and -1 sets them all. `hits` lists the names of the colliders
// reported, one entry for each particle that hit.
struct HitCase {
  const char* what;
  bool collision;
  int mask;
  bool kill;
  std::vector<std::string> hits;
  int alive;  // of 3, after the wall
};

// Particles cross the trigger at 1.25 .. 1.75 before they reach the wall, so a reported trigger
// would show up as "Zone" in the hits. At 10 units a second a step is about 0.17 units, so a
// surviving particle spends several frames inside the wall and must still be reported only once.
TEST_F(EffectsTest, ParticlesReportTheSolidCollidersTheyHit) {
  const HitCase cases[] = {
      {"hits and dies", true, -1, true, {"Wall", "Wall", "Wall"}, 0},
      {"hits and flies on, reported once", true, -1, false, {"Wall", "Wall", "Wall"}, 3},
      {"the wall's layer is not in the mask", true, ~(1 << 4), true, {}, 3},
      {"the wall's layer alone", true, 1 << 4, true, {"Wall", "Wall", "Wall"}, 0},
      {"no collision", false, -1, true, {}, 3},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    GameObject* wall = world().CreateObject("Wall");
    wall->set_layer(4);
    wall->transform().set_position({3, 0, 0});
    wall->Add<BoxCollider>()->set_size({1, 4});
    GameObject* zone = world().CreateObject("Zone");  // a trigger on the way is passed through
    zone->transform().set_position({1.5f, 0, 0});
    auto* trigger = zone->Add<BoxCollider>();
    trigger->set_size({0.5f, 4});
    trigger->set_is_trigger(true);

    ParticleEmitter* e = MakeEmitter(false);
    e->game_object().transform().set_rotation(RotationZ(-90));  // heading +x
    auto* counter = e->game_object().Add<ClickCounter>();
    // No cone and no radius: all three particles fly along y 0, straight at the wall.
    e->angle = e->radius = 0;
    e->startSpeed = 10;
    e->collision = c.collision;
    e->collidesWith = c.mask;
    e->killOnHit = c.kill;
    e->simulationSpace = ParticleEmitter::Space::World;
    Run(3);  // the colliders' fixtures and the counter's start step
    e->Emit(3);
    Run(30);  // half a second: five units, through the wall at 2.5 .. 3.5
    EXPECT_EQ(counter->hits, c.hits);
    EXPECT_EQ(e->particleCount(), c.alive);
  }
}

TEST_F(EffectsTest, AHitReachesOnlyLiveBehavioursAndNeverAWallBeingDestroyed) {
  GameObject* wall = world().CreateObject("Wall");
  wall->transform().set_position({2, 0, 0});
  wall->Add<BoxCollider>();
  ParticleEmitter* e = MakeEmitter(false);
  e->game_object().transform().set_rotation(RotationZ(-90));
  auto* counter = e->game_object().Add<ClickCounter>();
  e->angle = e->radius = 0;
  e->startSpeed = 10;
  e->collision = true;
  Run(3);
  counter->enabled = false;
  e->Emit(1);
  Run(30);
  EXPECT_TRUE(counter->hits.empty()) << "a disabled behaviour hears nothing";
  counter->enabled = true;
  e->Emit(1);
  world().Destroy(wall);
  Run(30);
  EXPECT_TRUE(counter->hits.empty()) << "a wall being destroyed is not hit";
  // The first particle died on the wall although the disabled counter heard nothing; the second
  // flew on where the wall had been.
  EXPECT_EQ(e->particleCount(), 1);
}

// Each step of 0.5 units exceeds minVertexDistance, so ten moves lay ten points, one a frame, each
// with its own age.
TEST_F(EffectsTest, ATrailLaysPointsAsItMovesAndTheyExpire) {
  GameObject* o = world().CreateObject("Comet");
  auto* trail = o->Add<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 10; ++i) {
    o->transform().set_position({i * 0.5f, 0, 0});
    Run(1);
  }
  EXPECT_EQ(trail->positionCount(), 10);
  Run(1);
  EXPECT_EQ(trail->positionCount(), 10) << "standing still lays no new point";
  trail->emitting = false;
  // Far enough to lay a point if the trail were still emitting.
  o->transform().set_position({10, 0, 0});
  Run(20);  // the first point is now older than half a second
  EXPECT_LT(trail->positionCount(), 10) << "not emitting: old points expire, none are added";
  // The newest point was laid 21 frames ago, 0.35 s, so it is still within `time`.
  EXPECT_GT(trail->positionCount(), 0);
  Run(30);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  Run(1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

// Position is tweened as an offset: halfway through, 5 of the 10 units are added to the authored y
// of 2, giving 7. Alpha takes the tweened value itself.
TEST_F(EffectsTest, AnAnimatorTweensItsObjectFromATrigger) {
  GameObject* o = world().CreateObject("Fade");
  o->transform().set_local_position({1, 2, 0});
  Image* image = o->Add<Image>();
  auto* a = o->Add<Animator>();
  AnimatorState fade;
  fade.trigger = "Start";
  fade.duration = 1;
  fade.animateAlpha = true;
  fade.alphaFrom = 0;
  fade.alphaTo = 1;
  fade.animatePosition = true;
  fade.positionFrom = {0, 0, 0};
  fade.positionTo = {0, 10, 0};
  fade.next = "idle";
  AnimatorState idle;
  idle.trigger = "idle";
  idle.animateScale = true;
  idle.scaleFrom = idle.scaleTo = {2, 2, 1};
  a->states = {fade, idle};

  Run(5);
  EXPECT_EQ(image->color.a, 1) << "nothing before a trigger";
  a->SetTrigger("Start");
  EXPECT_EQ(image->color.a, 0) << "the from-values apply at once";
  Run(30);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(o->transform().local_position().y, 7, 1e-3f) << "an offset from the authored place";
  world().clock().time_scale = 0;
  Run(30);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4f) << "paused with the game";
  world().clock().time_scale = 1;
  // One frame more than the half second left, so that the fade is over and its `next` state has
  // been entered.
  Run(31);
  EXPECT_EQ(image->color.a, 1);
  EXPECT_EQ(a->current(), "idle") << "the next state follows";
  EXPECT_EQ(o->transform().local_scale(), Vec3(2, 2, 1));

  // Captured only from here, so that the single line counted comes from the trigger that matches
  // no state. Such a trigger leaves the current state in place.
  test::LogCapture log;
  a->SetTrigger("start");
  EXPECT_EQ(a->current(), "idle") << "triggers are told apart by case";
  EXPECT_EQ(log.lines().size(), 1u);
}

// One pass takes 0.5 s, 30 frames, so the angle is 45 degrees after 15 frames, 90 after 30 and 45
// again after 45.
TEST_F(EffectsTest, AnAuthoredLoopingPingPongStatePlaysOnStartThereAndBack) {
  DataLoader loader(data_.path());
  const std::string path = data_.Write("scenes/pulse.json", R"({"objects": [{"name": "Pulse", "components": [
      {"type": "Animator", "playOnStart": "pulse", "states": [
        {"trigger": "pulse", "duration": 0.5, "loop": true, "pingPong": true,
         "animateRotation": true, "rotationFrom": 0, "rotationTo": 90}]}]}]})");
  ASSERT_TRUE(loader.LoadSceneFile(world(), path));
  GameObject* o = world().FindByName("Pulse");
  ASSERT_NE(o, nullptr);
  Run(15);
  EXPECT_NEAR(ZDegrees(o->transform().local_rotation()), 45, 0.1f);
  Run(15);
  EXPECT_NEAR(ZDegrees(o->transform().local_rotation()), 90, 0.1f);
  Run(15);
  EXPECT_NEAR(ZDegrees(o->transform().local_rotation()), 45, 0.1f) << "on the way back";
  EXPECT_TRUE(o->Get<Animator>()->isPlaying());
}

// The first frame puts the camera straight on its target and keeps its own z of -10. After that
// the gap shrinks exponentially with `damping` as the time constant: after 0.5 s, 63 % of the 10
// units are covered, which puts x near 10.32.
TEST_F(EffectsTest, TheFollowCameraStartsOnItsTargetThenEasesAfterIt) {
  GameObject* player = world().CreateObject("Player");
  player->transform().set_position({4, 2, 0});
  Camera* cam = MakeCamera();
  auto* follow = cam->game_object().Add<FollowCamera>();
  follow->target = player;
  follow->damping = 0.5f;
  Run(1);
  EXPECT_EQ(cam->game_object().transform().position(), Vec3(4, 2, -10)) << "no slide at the start";
  player->transform().set_position({14, 2, 0});
  Run(30);  // one time constant
  const float x = cam->game_object().transform().position().x;
  EXPECT_NEAR(x, 4 + 10 * (1 - std::exp(-1.0f)), 0.05f);
  // The camera is still more than 3 units short of the player here, so any easing on a stopped
  // clock would change x.
  world().clock().time_scale = 0;
  Run(30);
  EXPECT_EQ(cam->game_object().transform().position().x, x);
  world().Destroy(player);
  world().clock().time_scale = 1;
  Run(5);
  EXPECT_EQ(cam->game_object().transform().position().x, x) << "a destroyed target leaves the camera be";
  EXPECT_EQ(follow->noise(), nullptr);
}

}  // namespace
}  // namespace emberfall
