// Our physics layer against bare Box2D: 1,000 dynamic circles and 300 moving trigger areas in a
// walled box. One iteration is one fixed step: for the layer the whole FixedStep (transform sync,
// the step, write-back, and every contact callback dispatched to behaviours that do nothing with
// them), for bare Box2D the step with a listener that records begins and ends. Both run the same
// bodies from the same start for the same number of steps, in turns; the program ends by printing
// both times and their ratio, which should stay at or below 1.25.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace emberfall {
namespace {

constexpr int kCircles = 1000;
constexpr int kAreas = 300;
constexpr float kHalf = 30;  // the box's inner half width
constexpr float kRadius = 0.3f;
constexpr float kAreaHalf = 0.75f;
constexpr float kDt = 0.02f;
constexpr int kWarmUp = 100;
constexpr int kSteps = 1500;

/// The start of every body, drawn once so that both worlds begin alike.
struct Start {
  Vec2 position, velocity;
};
struct Layout {
  std::vector<Start> circles, areas;
};
const Layout& TheLayout() {
  static const Layout layout = [] {
    Layout l;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-kHalf + 1, kHalf - 1), speed(-4, 4);
    // Circles on a grid (no overlaps at the start), areas anywhere.
    for (int i = 0; i < kCircles; ++i) {
      const float x = -kHalf + 1 + (i % 40) * 1.45f, y = -kHalf + 1 + (i / 40) * 2.3f;
      l.circles.push_back({{x, y}, {speed(rng), speed(rng)}});
    }
    for (int i = 0; i < kAreas; ++i) l.areas.push_back({{pos(rng), pos(rng)}, {speed(rng), speed(rng)}});
    return l;
  }();
  return layout;
}

/// Areas are kinematic and pass through walls: they turn back at the box's edge.
template <class GetPos, class GetVel, class SetVel>
void TurnAreas(int n, GetPos pos, GetVel vel, SetVel set) {
  for (int i = 0; i < n; ++i) {
    const Vec2 p = pos(i);
    Vec2 v = vel(i);
    const bool out_x = (p.x > kHalf - kAreaHalf && v.x > 0) || (p.x < -kHalf + kAreaHalf && v.x < 0);
    const bool out_y = (p.y > kHalf - kAreaHalf && v.y > 0) || (p.y < -kHalf + kAreaHalf && v.y < 0);
    if (out_x || out_y) {
      if (out_x) v.x = -v.x;
      if (out_y) v.y = -v.y;
      set(i, v);
    }
  }
}

// ---- bare Box2D ----

class BareListener : public b2ContactListener {
 public:
  void BeginContact(b2Contact* c) override { events.push_back({c->GetFixtureA(), c->GetFixtureB(), true}); }
  void EndContact(b2Contact* c) override { events.push_back({c->GetFixtureA(), c->GetFixtureB(), false}); }
  struct Event {
    b2Fixture* a;
    b2Fixture* b;
    bool begin;
  };
  std::vector<Event> events;
};

struct BareScene {
  b2World world{b2Vec2(0, 0)};
  BareListener listener;
  std::vector<b2Body*> areas;

  BareScene() {
    world.SetContactListener(&listener);
    world.SetAllowSleeping(false);
    // As the layer steps it: without Box2D's continuous collision (the layer's own sweep of far
    // moves counts in the layer's time).
    world.SetContinuousPhysics(false);
    for (const Vec2& w : {Vec2(0, kHalf + 0.5f), Vec2(0, -kHalf - 0.5f)}) AddWall(w, {kHalf + 1, 0.5f});
    for (const Vec2& w : {Vec2(kHalf + 0.5f, 0), Vec2(-kHalf - 0.5f, 0)}) AddWall(w, {0.5f, kHalf + 1});
    for (const Start& s : TheLayout().circles) {
      b2Body* b = AddBody(b2_dynamicBody, s);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      AddFixture(b, circle, false);
      b2MassData m;
      b->GetMassData(&m);
      m.I /= m.mass;
      m.mass = 1;
      b->SetMassData(&m);
    }
    for (const Start& s : TheLayout().areas) {
      b2Body* b = AddBody(b2_kinematicBody, s);
      b2PolygonShape box;
      box.SetAsBox(kAreaHalf, kAreaHalf);
      AddFixture(b, box, true);
      areas.push_back(b);
    }
  }
  b2Body* AddBody(b2BodyType type, const Start& s) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(s.position.x, s.position.y);
    def.linearVelocity.Set(s.velocity.x, s.velocity.y);
    def.angularDamping = 0.05f;
    def.allowSleep = false;
    return world.CreateBody(&def);
  }
  void AddFixture(b2Body* b, const b2Shape& shape, bool sensor) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1;
    def.friction = 0.4f;
    def.restitution = 1;
    def.isSensor = sensor;
    b->CreateFixture(&def);
  }
  void AddWall(Vec2 at, Vec2 half) {
    b2BodyDef def;
    def.position.Set(at.x, at.y);
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(half.x, half.y);
    AddFixture(b, box, false);
  }
  void Step() {
    TurnAreas(
        kAreas, [&](int i) { return Vec2(areas[i]->GetPosition().x, areas[i]->GetPosition().y); },
        [&](int i) { return Vec2(areas[i]->GetLinearVelocity().x, areas[i]->GetLinearVelocity().y); },
        [&](int i, Vec2 v) { areas[i]->SetLinearVelocity(b2Vec2(v.x, v.y)); });
    world.Step(kDt, 8, 3);
    benchmark::DoNotOptimize(listener.events.data());
    listener.events.clear();
  }
};

// ---- our layer ----

long g_callbacks = 0;

/// Takes every contact callback and does nothing with it but count.
class NoOpContacts : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { ++g_callbacks; }
  void OnTriggerStay(Collider&) override { ++g_callbacks; }
  void OnTriggerExit(Collider&) override { ++g_callbacks; }
  void OnCollisionEnter(Collider&) override { ++g_callbacks; }
  void OnCollisionStay(Collider&) override { ++g_callbacks; }
  void OnCollisionExit(Collider&) override { ++g_callbacks; }
};

struct LayerScene {
  World world;
  PhysicsWorld* physics;
  std::vector<Body*> areas;

  LayerScene() {
    static const bool registered = [] {
      RegisterAllTypes();
      TypeRegistry::Get().Register<NoOpContacts>("BenchNoOpContacts");
      return true;
    }();
    (void)registered;
    physics = world.AddSystem(std::make_unique<PhysicsWorld>());
    for (const Vec2& w : {Vec2(0, kHalf + 0.5f), Vec2(0, -kHalf - 0.5f)}) AddWall(w, {kHalf + 1, 0.5f});
    for (const Vec2& w : {Vec2(kHalf + 0.5f, 0), Vec2(-kHalf - 0.5f, 0)}) AddWall(w, {0.5f, kHalf + 1});
    for (const Start& s : TheLayout().circles) {
      GameObject* o = Place("Circle", s.position);
      Body* b = o->Add<Body>();
      b->set_velocity(s.velocity);
      auto* c = o->Add<CircleCollider>();
      c->set_radius(kRadius);
      c->set_bounciness(1);
      o->Add<NoOpContacts>();
    }
    for (const Start& s : TheLayout().areas) {
      GameObject* o = Place("Area", s.position);
      Body* b = o->Add<Body>();
      b->set_body_type(BodyType::Kinematic);
      b->set_velocity(s.velocity);
      auto* c = o->Add<BoxCollider>();
      c->set_size({2 * kAreaHalf, 2 * kAreaHalf});
      c->set_is_trigger(true);
      c->set_bounciness(1);
      o->Add<NoOpContacts>();
      areas.push_back(b);
    }
    // Start steps, so that the behaviours take callbacks; no fixed step yet.
    world.clock().time_scale = 0;
    world.Frame(kDt);
    world.clock().time_scale = 1;
  }
  GameObject* Place(const char* name, Vec2 at) {
    GameObject* o = world.CreateObject(name);
    o->transform().set_position({at.x, at.y, 0});
    return o;
  }
  void AddWall(Vec2 at, Vec2 half) {
    auto* c = Place("Wall", at)->Add<BoxCollider>();
    c->set_size(2.0f * half);
    c->set_bounciness(1);
  }
  void Step() {
    TurnAreas(
        kAreas, [&](int i) { return areas[i]->position(); }, [&](int i) { return areas[i]->velocity(); },
        [&](int i, Vec2 v) { areas[i]->set_velocity(v); });
    physics->FixedStep(world, kDt);
  }
};

void BM_BareBox2D(benchmark::State& state) {
  auto scene = std::make_unique<BareScene>();
  for (int i = 0; i < kWarmUp; ++i) scene->Step();
  for (auto _ : state) scene->Step();
  state.counters["contacts"] = scene->world.GetContactCount();
}
BENCHMARK(BM_BareBox2D)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

void BM_PhysicsLayer(benchmark::State& state) {
  auto scene = std::make_unique<LayerScene>();
  for (int i = 0; i < kWarmUp; ++i) scene->Step();
  g_callbacks = 0;
  for (auto _ : state) scene->Step();
  state.counters["contacts"] = scene->physics->b2world().GetContactCount();
  state.counters["callbacks_per_step"] = static_cast<double>(g_callbacks) / kSteps;
}
BENCHMARK(BM_PhysicsLayer)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

/// The verdict: both worlds stepped in turns (which one goes first alternates), so that whatever
/// else the machine does weighs on both alike.
void BM_LayerOverBare(benchmark::State& state) {
  auto bare = std::make_unique<BareScene>();
  auto layer = std::make_unique<LayerScene>();
  for (int i = 0; i < kWarmUp; ++i) bare->Step(), layer->Step();
  using Clock = std::chrono::steady_clock;
  Clock::duration bare_time{}, layer_time{};
  bool bare_first = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (bare_first)
      bare->Step();
    else
      layer->Step();
    const auto t1 = Clock::now();
    if (bare_first)
      layer->Step();
    else
      bare->Step();
    const auto t2 = Clock::now();
    bare_time += bare_first ? t1 - t0 : t2 - t1;
    layer_time += bare_first ? t2 - t1 : t1 - t0;
    bare_first = !bare_first;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare_time).count() / n;
  state.counters["layer_us"] = std::chrono::duration<double, std::micro>(layer_time).count() / n;
  state.counters["ratio"] = state.counters["layer_us"] / state.counters["bare_us"];
}
BENCHMARK(BM_LayerOverBare)->Unit(benchmark::kMillisecond)->Iterations(kSteps)->Repetitions(3);

/// Prints as the console does and keeps the median counters of the verdict.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
          r.run_name.function_name == "BM_LayerOverBare")
        for (const char* key : {"bare_us", "layer_us", "ratio"}) verdict[key] = r.counters.at(key).value;
  }
  std::map<std::string, double> verdict;
};

}  // namespace
}  // namespace emberfall

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  emberfall::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto& v = reporter.verdict;
  if (v.count("ratio"))
    std::printf(
        "\nphysics step, stepped in turns, median of 3 runs of %d steps: bare Box2D %.1f us, "
        "our layer %.1f us, ratio %.3f (limit 1.25)\n",
        emberfall::kSteps, v["bare_us"], v["layer_us"], v["ratio"]);
  return 0;
}
