// The grid path service: blocked cells from static colliders, A* without corner cutting, errors
// for requests it cannot serve, answers through callbacks within the per-frame budget, and the
// follower steering a body around an obstacle.

#include "platform/nav/path_grid.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "support/engine_types.h"

namespace emberfall::test {
namespace {

class PathGridTest : public ::testing::Test {
 public:
  /// A world with the engine's systems; log lines are kept from the output.
  PathGridTest() {
    RegisterEngineTypes();
    world = std::make_unique<World>();
    InstallSystems(*world, WorldSetup{true});
    previous_ = SetLogSink([](LogLevel, std::string_view) {});
  }
  ~PathGridTest() override {
    world.reset();
    SetLogSink(previous_);
  }

  /// A 20 x 20 grid of 1-unit cells centred on the origin: cells span [-10, 10).
  PathGrid* MakeGrid(int searches = 8) {
    GameObject* o = world->CreateObject("Grid");
    PathGrid* g = o->Add<PathGrid>();
    g->width = 20;
    g->height = 20;
    g->cellSize = 1;
    g->searchesPerFrame = searches;
    return g;
  }
  /// A solid box centred at `at`; static unless `body` says otherwise.
  GameObject* Box(Vec2 at, Vec2 size, bool trigger = false, const char* body = nullptr) {
    GameObject* o = world->CreateObject("Box");
    o->transform().set_position({at.x, at.y, 0});
    if (body) {
      Body* b = o->Add<Body>();
      b->set_body_type(std::string(body) == "dynamic" ? BodyType::Dynamic : BodyType::Kinematic);
    }
    auto* c = o->Add<BoxCollider>();
    c->set_size(size);
    c->set_is_trigger(trigger);
    return o;
  }
  /// One fixed step, so that fixtures are built.
  void Step() { world->Frame(world->clock().fixed_delta); }
  PathService& service() { return *PathService::Of(*world); }

  std::unique_ptr<World> world;

 private:
  LogSink previous_;
};

float Length(const std::vector<Vec2>& w) {
  float l = 0;
  for (size_t i = 1; i < w.size(); ++i) l += glm::length(w[i] - w[i - 1]);
  return l;
}

TEST_F(PathGridTest, OnlyStaticSolidCollidersBlockCells) {
  struct Case {
    const char* what;
    bool trigger;
    const char* body;
    bool blocked;
  };
  const Case cases[] = {
      {"static solid", false, nullptr, true},
      {"static trigger (lava)", true, nullptr, false},
      {"dynamic body", false, "dynamic", false},
      {"kinematic body", false, "kinematic", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid();
    GameObject* box = Box({3.5f, 3.5f}, {1, 1}, c.trigger, c.body);
    Step();
    service().Invalidate();
    EXPECT_EQ(service().IsBlocked(*world, {3.5f, 3.5f}), c.blocked);
    EXPECT_FALSE(service().IsBlocked(*world, {5.5f, 3.5f}));
    world->Destroy(box);
    world->Destroy(world->FindByName("Grid"));
    Step();
  }
}

TEST_F(PathGridTest, ABoxFlushWithTheGridLinesBlocksOnlyTheCellsItCovers) {
  MakeGrid();
  Box({0, 0}, {2, 2});  // covers the four cells around the origin exactly
  Step();
  for (Vec2 p : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}, Vec2{0.5f, -0.5f}})
    EXPECT_TRUE(service().IsBlocked(*world, p));
  for (Vec2 p : {Vec2{1.5f, 0.5f}, Vec2{-1.5f, 0.5f}, Vec2{0.5f, 1.5f}, Vec2{0.5f, -1.5f}})
    EXPECT_FALSE(service().IsBlocked(*world, p));
}

TEST_F(PathGridTest, EveryCellAShapeOverlapsIsBlockedAndNoOther) {
  // A circle over many cells, and a box reaching out of the grid's corner: a cell is blocked
  // exactly when the circle (or box) reaches into its inside, 0.05 units in from its edges.
  MakeGrid();
  GameObject* round = world->CreateObject("Round");
  round->transform().set_position({-3.3f, 2.2f, 0});
  round->Add<CircleCollider>()->set_radius(3.1f);
  Box({9.5f, -9.5f}, {3, 3});  // from (8, -11) to (11, -8): partly outside the grid
  Step();
  const float half = 0.5f - 0.05f;
  int blocked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const Vec2 c{x - 9.5f, y - 9.5f};
      const Vec2 d = glm::max(glm::abs(c - Vec2{-3.3f, 2.2f}) - Vec2{half, half}, Vec2{0, 0});
      const bool in_circle = glm::length(d) < 3.1f;
      const bool in_box = c.x + half > 8 && c.y - half < -8;
      EXPECT_EQ(service().IsBlocked(*world, c), in_circle || in_box) << c.x << ", " << c.y;
      blocked += in_circle || in_box;
    }
  EXPECT_GT(blocked, 30);
}

TEST_F(PathGridTest, RequestsThatCannotBeServedCarryTheErrorFlag) {
  MakeGrid();
  Box({0.5f, 0.5f}, {1, 1});
  // A closed ring around (6.5, 6.5).
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) Box({6.5f + dx, 6.5f + dy}, {1, 1});
  Step();
  struct Case {
    const char* what;
    Vec2 from, to;
    bool error;
  };
  const Case cases[] = {
      {"open ground", {-5.5f, -5.5f}, {4.5f, -5.5f}, false},
      {"same cell", {-5.5f, -5.5f}, {-5.3f, -5.4f}, false},
      {"start blocked", {0.5f, 0.5f}, {4.5f, 4.5f}, true},
      {"goal blocked", {4.5f, 4.5f}, {0.5f, 0.5f}, true},
      {"goal walled in", {-5.5f, -5.5f}, {6.5f, 6.5f}, true},
      {"start outside", {-10.5f, 0}, {4.5f, 4.5f}, true},
      {"goal outside", {4.5f, 4.5f}, {0, 10.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Path p = service().FindPath(*world, c.from, c.to);
    EXPECT_EQ(p.error, c.error);
    if (c.error) {
      EXPECT_TRUE(p.waypoints.empty());
    } else {
      ASSERT_FALSE(p.waypoints.empty());
      EXPECT_EQ(p.waypoints.back(), c.to);
    }
  }
}

TEST_F(PathGridTest, NoGridInTheSceneAnswersWithTheErrorFlag) {
  Step();
  EXPECT_TRUE(service().FindPath(*world, {0, 0}, {1, 1}).error);
}

TEST_F(PathGridTest, PathsAreShortestAndNeverCutABlockedCorner) {
  MakeGrid();
  // Two cells touching only at a corner: the diagonal between the free cells beside them is shut.
  Box({0.5f, 0.5f}, {1, 1});
  Box({-0.5f, -0.5f}, {1, 1});
  Step();
  const Path p = service().FindPath(*world, {-0.5f, 0.5f}, {0.5f, -0.5f});
  ASSERT_FALSE(p.error);
  for (size_t i = 1; i < p.waypoints.size(); ++i) {
    const Vec2 a = p.waypoints[i - 1], b = p.waypoints[i];
    EXPECT_LE(glm::length(b - a), std::sqrt(2.0f) + 1e-4f);
    // Every step between cell centres: a diagonal's two side cells are free.
    if (std::abs(b.x - a.x) > 0.5f && std::abs(b.y - a.y) > 0.5f) {
      EXPECT_FALSE(service().IsBlocked(*world, {b.x, a.y}));
      EXPECT_FALSE(service().IsBlocked(*world, {a.x, b.y}));
    }
    EXPECT_FALSE(service().IsBlocked(*world, b));
  }
  // All the way round one of the blocks, six straight steps: with corner cutting it would be one
  // diagonal (sqrt 2), and any diagonal past a block's corner would make it shorter than 6.
  EXPECT_NEAR(Length(p.waypoints), 6, 1e-3f);

  // On open ground the path is the octile distance.
  const Path open = service().FindPath(*world, {-8.5f, -8.5f}, {-2.5f, -6.5f});
  ASSERT_FALSE(open.error);
  EXPECT_NEAR(Length(open.waypoints), 4 + 2 * std::sqrt(2.0f), 1e-3f);
}

/// A plain A* over the service's own blocked cells (read through IsBlocked at cell centres) with
/// the same step costs, estimate and tie-break (lowest estimate, then lowest cell): the cells a
/// search that keeps its buffers must still pass, so that agents take the same ways as ever.
std::vector<Vec2> PlainSearch(World& world, PathService& service, int size, Vec2 from, Vec2 to) {
  const auto centre = [&](int cell) {
    return Vec2{cell % size - size / 2 + 0.5f, cell / size - size / 2 + 0.5f};
  };
  const auto cell_of = [&](Vec2 p) {
    const int x = static_cast<int>(std::floor(p.x)) + size / 2,
              y = static_cast<int>(std::floor(p.y)) + size / 2;
    return x < 0 || y < 0 || x >= size || y >= size ? -1 : y * size + x;
  };
  const auto blocked = [&](int x, int y) {
    return x < 0 || y < 0 || x >= size || y >= size || service.IsBlocked(world, centre(y * size + x));
  };
  const int start = cell_of(from), goal = cell_of(to);
  if (start < 0 || goal < 0 || blocked(start % size, start / size) || blocked(goal % size, goal / size))
    return {};
  const auto estimate = [&](int cell) {
    const int dx = std::abs(cell % size - goal % size), dy = std::abs(cell / size - goal / size);
    return static_cast<float>(std::max(dx, dy)) + 0.41421356f * std::min(dx, dy);
  };
  std::vector<float> cost(size * size, 1e30f);
  std::vector<int> came(size * size, -1);
  std::priority_queue<std::pair<float, int>, std::vector<std::pair<float, int>>, std::greater<>> open;
  cost[start] = 0;
  open.push({estimate(start), start});
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    const auto [f, cell] = open.top();
    open.pop();
    if (cell == goal) {
      std::vector<Vec2> way;
      for (int c = goal; c >= 0; c = came[c]) way.insert(way.begin(), centre(c));
      way.back() = to;
      return way;
    }
    if (f > cost[cell] + estimate(cell) + 1e-4f) continue;
    const int x = cell % size, y = cell / size;
    for (int k = 0; k < 8; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (blocked(nx, ny) || (k >= 4 && (blocked(nx, y) || blocked(x, ny)))) continue;
      const float g = cost[cell] + (k >= 4 ? 1.41421356f : 1.0f);
      if (g >= cost[ny * size + nx]) continue;
      cost[ny * size + nx] = g;
      came[ny * size + nx] = cell;
      open.push({g + estimate(ny * size + nx), ny * size + nx});
    }
  }
  return {};
}

TEST_F(PathGridTest, SearchesTakeTheSameCellsAsAPlainSearchAcrossAMaze) {
  MakeGrid();
  // Walls with gaps, a pocket walled in on every side, and single blocks that leave diagonal
  // squeezes: many equal-cost ways, where only the tie-break decides.
  Box({-4, 2}, {1, 14});
  Box({3, -3}, {1, 12});
  Box({-1, 6.5f}, {8, 1});
  Box({5, -7.5f}, {6, 1});
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) Box({7.5f + dx, 6.5f + dy}, {1, 1});
  Box({-7.5f, -6.5f}, {1, 1});
  Box({-6.5f, -5.5f}, {1, 1});
  Box({0.5f, -1.5f}, {1, 1});
  Step();
  std::vector<Vec2> points;
  for (float y = -9.5f; y < 10; y += 3)
    for (float x = -9.5f; x < 10; x += 2.5f) points.push_back({x, y});
  points.push_back({7.5f, 6.5f});   // the walled-in pocket: unreachable from anywhere else
  points.push_back({-4, 2});        // inside a wall
  points.push_back({0.3f, -9.7f});  // off a cell centre
  points.push_back({12, 0});        // outside the grid
  int found = 0, unreachable = 0;
  for (Vec2 from : points)
    for (Vec2 to : points) {
      SCOPED_TRACE(testing::Message()
                   << "from " << from.x << ", " << from.y << " to " << to.x << ", " << to.y);
      const std::vector<Vec2> expected = PlainSearch(*world, service(), 20, from, to);
      const Path p = service().FindPath(*world, from, to);
      EXPECT_EQ(p.error, expected.empty());
      ASSERT_EQ(p.waypoints.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(p.waypoints[i], expected[i]) << "waypoint " << i;
      (expected.empty() ? unreachable : found) += 1;
    }
  // The table holds both kinds, many of each.
  EXPECT_GT(found, 500);
  EXPECT_GT(unreachable, 50);
}

/// Whether the cell centred on `centre`, `side` units wide, is blocked by the full overlap test:
/// its box, `inset` in from its edges, against every solid static shape.
bool OverlapsAStaticSolid(b2World& world, Vec2 centre, float side, float inset) {
  b2PolygonShape cell;
  cell.SetAsBox(side * 0.5f - inset, side * 0.5f - inset);
  b2Transform at;
  at.Set({centre.x, centre.y}, 0);
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_staticBody || !b->IsEnabled()) continue;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (!f->IsSensor() && b2TestOverlap(&cell, 0, f->GetShape(), 0, at, b->GetTransform())) return true;
  }
  return false;
}

TEST_F(PathGridTest, CellsAreBlockedExactlyWhereTheFullOverlapTestSaysSo) {
  // Shapes whose outlines run along, just inside and just outside the cells' insets, turned, and
  // wholly inside one cell; cells of other sizes too. Every cell of the grid must agree with the
  // overlap test of its box against the shapes, those deep inside a shape and those plainly clear
  // of it included.
  enum Kind { kBox, kCircle, kTriangle };
  struct Case {
    const char* what;
    Kind kind;
    Vec2 at;
    Vec2 size;  // a box's size; a circle's radius in x; a triangle's scale
    float degrees;
    float cell;
  };
  const Case cases[] = {
      {"box flush with the grid lines", kBox, {0, 0}, {4, 2}, 0, 1},
      {"box reaching just past an inset", kBox, {0.5f, 0.5f}, {3.12f, 1.12f}, 0, 1},
      {"box stopping just short of an inset", kBox, {0.5f, 0.5f}, {3.08f, 1.08f}, 0, 1},
      {"box whose skin just meets the next cells'", kBox, {0.5f, 0.5f}, {3.064f, 1.064f}, 0, 1},
      {"box whose skin just misses them", kBox, {0.5f, 0.5f}, {3.056f, 1.056f}, 0, 1},
      {"box whose skin touches them", kBox, {0.5f, 0.5f}, {3.06f, 1.06f}, 0, 1},
      {"box off the grid lines", kBox, {-2.37f, 3.61f}, {5.3f, 2.9f}, 0, 1},
      {"box turned", kBox, {1.2f, -0.7f}, {6, 1.5f}, 30, 1},
      {"box turned a half right angle", kBox, {-3.5f, -3.5f}, {3, 3}, 45, 1},
      {"box inside one cell", kBox, {4.5f, 4.5f}, {0.3f, 0.3f}, 10, 1},
      {"long thin wall", kBox, {0, -6}, {18, 0.2f}, 0, 1},
      {"circle", kCircle, {-3.3f, 2.2f}, {3.1f, 0}, 0, 1},
      {"circle on a cell corner", kCircle, {2, 2}, {1.47f, 0}, 0, 1},
      {"small circle", kCircle, {5.5f, -5.5f}, {0.2f, 0}, 0, 1},
      {"circle stopping just short of the next cells' insets", kCircle, {0.5f, 0.5f}, {0.52f, 0}, 0, 1},
      {"circle reaching just past them", kCircle, {0.5f, 0.5f}, {0.55f, 0}, 0, 1},
      {"triangle", kTriangle, {1.1f, 1.3f}, {4, 3}, 0, 1},
      {"triangle turned", kTriangle, {-4.2f, 0.4f}, {5, 2}, 75, 1},
      {"box on small cells", kBox, {0.3f, -0.2f}, {2.5f, 1.9f}, 20, 0.37f},
      {"circle on large cells", kCircle, {1.3f, 0.8f}, {4.4f, 0}, 0, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathGrid* grid = MakeGrid();
    grid->cellSize = c.cell;
    GameObject* shape = world->CreateObject("Shape");
    shape->transform().set_position({c.at.x, c.at.y, 0});
    shape->transform().set_rotation(RotationZ(c.degrees));
    if (c.kind == kBox)
      shape->Add<BoxCollider>()->set_size(c.size);
    else if (c.kind == kCircle)
      shape->Add<CircleCollider>()->set_radius(c.size.x);
    else
      shape->Add<PolygonCollider>()->set_points({{0, 0}, {c.size.x, 0}, {0.3f * c.size.x, c.size.y}});
    Step();
    service().Invalidate();
    const float inset = std::max(c.cell * 0.05f, 0.03f);
    int blocked = 0, mismatched = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const Vec2 centre = Vec2{x + 0.5f - 10, y + 0.5f - 10} * c.cell;
        const bool expected =
            OverlapsAStaticSolid(PhysicsWorld::Of(*world)->b2world(), centre, c.cell, inset);
        if (service().IsBlocked(*world, centre) != expected) {
          ++mismatched;
          ADD_FAILURE() << "cell " << x << ", " << y << ": expected " << (expected ? "blocked" : "free");
        }
        blocked += expected;
      }
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(blocked, 0);
    world->Destroy(shape);
    world->Destroy(&grid->game_object());
    Step();
  }
}

TEST_F(PathGridTest, ARefreshedGridSearchesAsAFreshOne) {
  // Searches over one grid, then the walls move and the grid is taken again: the searches over
  // the new walls find what a plain search finds, whatever the earlier ones left behind.
  MakeGrid();
  GameObject* wall = Box({-2, 1}, {1, 12});
  GameObject* shelf = Box({3, -4}, {8, 1});
  Step();
  const Vec2 points[] = {{-8.5f, -8.5f}, {8.5f, 8.5f}, {-8.5f, 7.5f}, {6.5f, -8.5f}, {0.5f, 0.5f}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (Vec2 from : points)
      for (Vec2 to : points) {
        const std::vector<Vec2> expected = PlainSearch(*world, service(), 20, from, to);
        const Path p = service().FindPath(*world, from, to);
        ASSERT_EQ(p.error, expected.empty());
        EXPECT_EQ(p.waypoints, expected);
      }
    wall->transform().set_position({1.0f + 2 * round, -1, 0});
    shelf->transform().set_position({-3.0f, 3.0f - 3 * round, 0});
    Step();
    service().Invalidate();
  }
}

TEST_F(PathGridTest, AnswersComeLaterOnceEachWithinTheFrameBudget) {
  MakeGrid(/*searches=*/2);
  Step();
  std::vector<PathRequester*> agents;
  std::vector<int> answers(5, 0);
  for (int i = 0; i < 5; ++i) {
    agents.push_back(world->CreateObject("Agent")->Add<PathRequester>());
    agents[i]->StartPath({-5.5f, -5.5f + i}, {5.5f, 5.5f}, [&answers, i](const Path& p) {
      EXPECT_FALSE(p.error);
      ++answers[i];
    });
    EXPECT_FALSE(agents[i]->IsDone());
  }
  EXPECT_EQ(answers, std::vector<int>(5, 0));  // nothing is answered inside the request
  const std::vector<std::vector<int>> after_frame = {{1, 1, 0, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 1}};
  for (const auto& expected : after_frame) {
    Step();
    EXPECT_EQ(answers, expected);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(agents[i]->IsDone(), expected[i] == 1);
  }
  Step();
  EXPECT_EQ(answers, std::vector<int>(5, 1));
}

TEST_F(PathGridTest, ANewRequestReplacesTheWaitingOneAndADestroyedAgentGetsNoAnswer) {
  MakeGrid();
  Step();
  PathRequester* a = world->CreateObject("A")->Add<PathRequester>();
  GameObject* b_object = world->CreateObject("B");
  PathRequester* b = b_object->Add<PathRequester>();
  std::vector<std::string> got;
  a->StartPath({0, 0}, {3, 3}, [&](const Path&) { got.push_back("first"); });
  a->StartPath({0, 0}, {4, 4}, [&](const Path&) { got.push_back("second"); });
  b->StartPath({0, 0}, {4, 4}, [&](const Path&) { got.push_back("destroyed"); });
  world->Destroy(b_object);
  Step();
  Step();
  EXPECT_EQ(got, std::vector<std::string>{"second"});
  EXPECT_EQ(service().queued(), 0u);
}

TEST_F(PathGridTest, TheFollowerSteersItsBodyAroundAWallAndTopSpeedZeroStopsIt) {
  MakeGrid();
  Box({0, 0}, {1, 8});  // a wall from y = -4 to 4 between the agent and its goal
  GameObject* goal = world->CreateObject("Goal");
  goal->transform().set_position({5.5f, 0.5f, 0});
  GameObject* agent = world->CreateObject("Agent");
  agent->transform().set_position({-5.5f, 0.5f, 0});
  Body* body = agent->Add<Body>();
  agent->Add<CircleCollider>()->set_radius(0.3f);
  PathFollower* f = agent->Add<PathFollower>();
  f->destination = goal;
  f->maxSpeed = 0;
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_NEAR(body->position().x, -5.5f, 1e-4f);  // standing still with a path in hand
  EXPECT_FALSE(f->path().empty());

  f->maxSpeed = 6;
  float widest = 0;
  for (int i = 0; i < 300; ++i) {
    Step();
    widest = std::max(widest, std::abs(body->position().y));
    // Never inside the wall.
    const Vec2 p = body->position();
    EXPECT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.y) < 4) << p.x << ", " << p.y;
  }
  EXPECT_LT(glm::length(body->position() - Vec2{5.5f, 0.5f}), 0.6f);
  EXPECT_GT(widest, 4);  // it went round the end of the wall
  EXPECT_LE(glm::length(body->velocity()), 6 + 1e-3f);
}

}  // namespace
}  // namespace emberfall::test
