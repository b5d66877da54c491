#include "platform/nav/path_grid.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

/// The side of a grid cell in world units: a zero would divide by zero.
constexpr Range kCellRange{0.01, 1000};

namespace {

/// Whether `point` lies deeper than `margin` inside a circle, or inside a polygon without its
/// rounded skin: then every shape that holds the point overlaps it. False for other shapes.
bool HoldsPoint(const b2Shape& shape, const b2Transform& xf, b2Vec2 point, float margin) {
  const b2Vec2 local = b2MulT(xf, point);
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    const float r = circle.m_radius - margin;
    return r > 0 && b2DistanceSquared(local, circle.m_p) < r * r;
  }
  if (shape.GetType() != b2Shape::e_polygon) return false;
  const auto& polygon = static_cast<const b2PolygonShape&>(shape);
  for (int i = 0; i < polygon.m_count; ++i)
    if (b2Dot(polygon.m_normals[i], local - polygon.m_vertices[i]) > -margin) return false;
  return true;
}

/// Whether the shape is a rectangle upright in the world (a box collider on an unturned object,
/// the common obstacle); if so, `core` is set to its bounds without the rounded skin.
bool UprightRectangle(const b2Shape& shape, const b2Transform& xf, b2AABB& core) {
  if (shape.GetType() != b2Shape::e_polygon || xf.q.s != 0 || xf.q.c != 1) return false;
  const auto& polygon = static_cast<const b2PolygonShape&>(shape);
  if (polygon.m_count != 4) return false;
  core.lowerBound = core.upperBound = polygon.m_vertices[0] + xf.p;
  for (int i = 0; i < 4; ++i) {
    if (polygon.m_normals[i].x != 0 && polygon.m_normals[i].y != 0) return false;
    const b2Vec2 v = polygon.m_vertices[i] + xf.p;
    core.lowerBound = b2Min(core.lowerBound, v);
    core.upperBound = b2Max(core.upperBound, v);
  }
  return true;
}

}  // namespace

void RegisterPathTypes(TypeRegistry& registry) {
  registry.Register<PathGrid>("PathGrid");
  registry.Register<PathRequester>("PathRequester");
  registry.Register<PathFollower>("PathFollower");
}

void PathGrid::Fields(FieldList& f) {
  f.Add("width", width);
  f.Add("height", height);
  f.Add("cellSize", cellSize, kCellRange);
  f.Add("searchesPerFrame", searchesPerFrame, kCountRange);
  f.Add("refreshInterval", refreshInterval, kSecondsRange);
}

// ---- requester ----

void PathRequester::StartPath(Vec2 from, Vec2 to, PathCallback done) {
  PathService* service = PathService::Of(world());
  if (!service) {
    // Nothing can serve it: the answer is an error, still delivered once.
    if (done) done(Path{true, {}});
    return;
  }
  if (pending_) service->Cancel(ticket_);
  pending_ = true;
  Handle<PathRequester> self(this);
  ticket_ = service->Submit(from, to, [self, done = std::move(done)](const Path& p) {
    PathRequester* r = self.get();
    if (!r) return;                                    // gone while waiting: nobody to tell
    if (r->game_object().destroy_requested()) return;  // dying objects take no callbacks
    r->pending_ = false;
    if (done) done(p);
  });
}

void PathRequester::OnDetach() {
  if (!pending_) return;
  if (PathService* service = PathService::Of(world())) service->Cancel(ticket_);
  pending_ = false;
}

// ---- follower ----

void PathFollower::Fields(FieldList& f) {
  f.Add("destination", destination);
  f.Add("destinationTag", destinationTag);
  f.Add("maxSpeed", maxSpeed, kSpeedRange);
  f.Add("repathInterval", repathInterval, kSecondsRange);
  f.Add("reachDistance", reachDistance, kDistanceRange);
  f.Add("stopDistance", stopDistance, kDistanceRange);
}

void PathFollower::OnAttach() {
  if (PathService* service = PathService::Of(world())) service->AddFollower(this);
}

void PathFollower::OnDetach() {
  if (PathService* service = PathService::Of(world())) {
    if (pending_) service->Cancel(ticket_);
    service->RemoveFollower(this);
  }
  pending_ = false;
}

// ---- service ----

PathService* PathService::Of(World& world) { return world.system<PathService>(); }

void PathService::RemoveFollower(PathFollower* f) {
  followers_.erase(std::remove(followers_.begin(), followers_.end(), f), followers_.end());
}

uint64_t PathService::Submit(Vec2 from, Vec2 to, PathCallback done) {
  const uint64_t ticket = next_ticket_++;
  queue_.push_back({ticket, from, to, std::move(done)});
  return ticket;
}

void PathService::Cancel(uint64_t ticket) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->ticket == ticket) {
      queue_.erase(it);
      return;
    }
}

void PathService::OnSceneUnload(World&) {
  queue_.clear();
  built_ = false;
}

void PathService::FixedStep(World& world, float dt) {
  const double now = world.clock().time;
  // Copied: a follower's answer never arrives here, but bodies may be torn down on the way.
  const std::vector<PathFollower*> followers = followers_;
  for (PathFollower* f : followers) {
    GameObject& object = f->game_object();
    if (!object.active_in_hierarchy()) continue;
    Body* body = object.Get<Body>();
    const Vec2 at = body ? body->position() : ToVec2(object.transform().position());

    if (!f->destination && !f->destinationTag.empty()) f->destination = world.FindWithTag(f->destinationTag);
    GameObject* goal = f->destination.get();
    if (goal && !f->pending_ && now >= f->next_request_) {
      f->next_request_ = now + std::max(f->repathInterval, 0.0f);
      f->pending_ = true;
      Handle<PathFollower> self(f);
      f->ticket_ = Submit(at, ToVec2(goal->transform().position()), [self](const Path& p) {
        PathFollower* follower = self.get();
        if (!follower || follower->game_object().destroy_requested()) return;
        follower->pending_ = false;
        if (p.error) return;  // keep what it had
        follower->path_ = p.waypoints;
        // The first waypoint is the centre of the cell it stands in: steer on from the next.
        follower->current_ = follower->path_.size() > 1 ? 1 : 0;
      });
    }

    // Past every waypoint within reach; the last one is the goal and is kept.
    Vec2 velocity{0, 0};
    if (f->maxSpeed > 0 && f->current_ < f->path_.size()) {
      while (f->current_ + 1 < f->path_.size() && glm::length(f->path_[f->current_] - at) < f->reachDistance)
        ++f->current_;
      const Vec2 to = f->path_[f->current_] - at;
      const float d = glm::length(to);
      const bool last = f->current_ + 1 == f->path_.size();
      if (glm::length(f->path_.back() - at) < std::max(f->stopDistance, f->reachDistance) ||
          (last && d < f->reachDistance)) {
        f->current_ = f->path_.size();  // arrived
      } else if (d > 0) {
        // Never overshoot the waypoint within one step.
        const float speed = std::min(f->maxSpeed, d / std::max(dt, 1e-6f));
        velocity = to / d * speed;
      }
    }
    if (body) {
      body->set_velocity(velocity);
    } else if (velocity != Vec2{0, 0}) {
      const Vec2 next = at + velocity * dt;
      object.transform().set_position({next.x, next.y, object.transform().position().z});
    }
  }
}

void PathService::FrameUpdate(World& world, float) {
  if (queue_.empty()) return;
  const PathGrid* grid = world.FindFirst<PathGrid>();
  const int budget = grid ? std::max(grid->searchesPerFrame, 1) : static_cast<int>(queue_.size());
  // Only what was queued before this update is served now: answers that ask again wait a frame.
  const size_t n = std::min(queue_.size(), static_cast<size_t>(budget));
  for (size_t i = 0; i < n && !queue_.empty(); ++i) {
    Request r = std::move(queue_.front());
    queue_.pop_front();
    const Path p = FindPath(world, r.from, r.to);
    if (r.done) r.done(p);
  }
}

bool PathService::EnsureGrid(World& world) {
  const PathGrid* grid = world.FindFirst<PathGrid>();
  if (!grid || grid->width <= 0 || grid->height <= 0 || !(grid->cellSize > 0)) return false;
  if (built_ && grid->refreshInterval > 0 && world.clock().time - built_at_ >= grid->refreshInterval)
    built_ = false;
  if (!built_) Build(world, *grid);
  return true;
}

void PathService::Build(World& world, const PathGrid& grid) {
  w_ = grid.width;
  h_ = grid.height;
  cell_ = grid.cellSize;
  const Vec2 centre = ToVec2(grid.game_object().transform().position());
  corner_ = centre - Vec2{w_ * cell_, h_ * cell_} * 0.5f;
  blocked_.assign(static_cast<size_t>(w_) * h_, 0);
  // The search scratch is read only where this search stamped it: a grid of the same size (every
  // refresh) keeps it and its stamps.
  if (seen_.size() != blocked_.size()) {
    cost_.assign(blocked_.size(), 0);
    came_from_.assign(blocked_.size(), -1);
    seen_.assign(blocked_.size(), 0);
    search_id_ = 0;
  }
  built_ = true;
  built_at_ = world.clock().time;

  PhysicsWorld* physics = PhysicsWorld::Of(world);
  if (!physics) return;
  b2World& b2 = physics->b2world();
  // A cell is blocked by a shape that overlaps its inside; one that only touches its edge (a
  // wall flush with the grid lines) leaves the neighbour free. The inset is wider than the skin
  // Box2D keeps around polygons (0.01 units each).
  const float inset = std::max(cell_ * 0.05f, 0.03f);
  b2PolygonShape box;
  box.SetAsBox(cell_ * 0.5f - inset, cell_ * 0.5f - inset);
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      if (!f->IsSensor() && f->GetBody()->GetType() == b2_staticBody && f->GetBody()->IsEnabled())
        found.push_back(f);
      return true;
    }
  };
  // Each solid shape once (a chain reports itself once per segment), tested only against the
  // cells its bounds reach: the grid is rebuilt every few seconds in the open arena, and one
  // query per cell cost a third of a millisecond there.
  b2AABB grid_box;
  grid_box.lowerBound = {corner_.x, corner_.y};
  grid_box.upperBound = {corner_.x + w_ * cell_, corner_.y + h_ * cell_};
  Query q;
  b2.QueryAABB(&q, grid_box);
  std::sort(q.found.begin(), q.found.end());
  q.found.erase(std::unique(q.found.begin(), q.found.end()), q.found.end());
  // An overlap needs the shapes' bounds to meet; Box2D counts shapes closer than a few
  // epsilons as touching, so the bounds are widened by far more than that.
  constexpr float kSlack = 0.01f;
  // The cell's box with its rounded skin: the bounds of everything the overlap test counts.
  const float half = cell_ * 0.5f - inset, reach = half + box.m_radius;
  // Two upright rectangles overlap as their skins meet: when the distance between their cores is
  // at most the two skins together. Only distances this near that are left to the full test.
  constexpr float kNear = 0.001f;
  for (b2Fixture* f : q.found) {
    const b2Shape* shape = f->GetShape();
    const b2Transform& xf = f->GetBody()->GetTransform();
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2AABB bounds;
      shape->ComputeAABB(&bounds, xf, child);
      const auto first = [&](float v, float origin) {
        return std::max(0, static_cast<int>(std::floor((v - kSlack - origin) / cell_)) - 1);
      };
      const auto last = [&](float v, float origin, int count) {
        return std::min(count - 1, static_cast<int>(std::floor((v + kSlack - origin) / cell_)) + 1);
      };
      const int x0 = first(bounds.lowerBound.x, corner_.x), x1 = last(bounds.upperBound.x, corner_.x, w_);
      const int y0 = first(bounds.lowerBound.y, corner_.y), y1 = last(bounds.upperBound.y, corner_.y, h_);
      b2AABB core;
      const bool upright = UprightRectangle(*shape, xf, core);
      const float skins = box.m_radius + shape->m_radius;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int cell = y * w_ + x;
          if (blocked_[cell]) continue;
          const Vec2 c = CentreOf(cell);
          if (upright) {
            const float dx =
                std::max({core.lowerBound.x - (c.x + half), (c.x - half) - core.upperBound.x, 0.0f});
            const float dy =
                std::max({core.lowerBound.y - (c.y + half), (c.y - half) - core.upperBound.y, 0.0f});
            const float apart = std::sqrt(dx * dx + dy * dy);
            if (apart > skins + kNear) continue;
            if (apart < skins - kNear) {
              blocked_[cell] = 1;
              continue;
            }
          }
          // Most cells are plainly clear of the shape or plainly inside it; only those near its
          // outline take the full overlap test.
          const float gap =
              std::max(std::max(bounds.lowerBound.x - (c.x + reach), (c.x - reach) - bounds.upperBound.x),
                       std::max(bounds.lowerBound.y - (c.y + reach), (c.y - reach) - bounds.upperBound.y));
          if (gap > kSlack) continue;
          if (HoldsPoint(*shape, xf, {c.x, c.y}, kSlack)) {
            blocked_[cell] = 1;
            continue;
          }
          b2Transform at;
          at.Set({c.x, c.y}, 0);
          if (b2TestOverlap(&box, 0, shape, child, at, xf)) blocked_[cell] = 1;
        }
    }
  }
}

int PathService::CellOf(Vec2 p) const {
  const Vec2 local = (p - corner_) / cell_;
  const int x = static_cast<int>(std::floor(local.x));
  const int y = static_cast<int>(std::floor(local.y));
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
  return y * w_ + x;
}

Vec2 PathService::CentreOf(int cell) const {
  const int x = cell % w_, y = cell / w_;
  return corner_ + Vec2{(x + 0.5f) * cell_, (y + 0.5f) * cell_};
}

bool PathService::IsBlocked(World& world, Vec2 point) {
  if (!EnsureGrid(world)) return true;
  const int cell = CellOf(point);
  return cell < 0 || blocked_[cell];
}

Path PathService::FindPath(World& world, Vec2 from, Vec2 to) {
  Path error{true, {}};
  if (!EnsureGrid(world)) return error;
  const int start = CellOf(from), goal = CellOf(to);
  if (start < 0 || goal < 0 || blocked_[start] || blocked_[goal]) return error;

  if (++search_id_ == 0) {  // wrapped: forget every stamp
    std::fill(seen_.begin(), seen_.end(), 0);
    search_id_ = 1;
  }
  const int gx = goal % w_, gy = goal / w_;
  auto heuristic = [&](int x, int y) {  // octile distance in cells: exact on an open grid
    const int dx = std::abs(x - gx), dy = std::abs(y - gy);
    return static_cast<float>(std::max(dx, dy)) + 0.41421356f * std::min(dx, dy);
  };
  // The open list: a binary min-heap of (cost so far + estimate, cell) packed in one integer, the
  // estimate's bits high (a float that is not negative orders as its bits do), the cell low, so that
  // ties go to the lower cell. Its storage is kept from search to search.
  auto key = [](float f, int cell) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(cell);
  };
  std::vector<uint64_t>& open = open_;
  open.clear();
  const auto later = std::greater<uint64_t>();
  seen_[start] = search_id_;
  cost_[start] = 0;
  came_from_[start] = -1;
  open.push_back(key(heuristic(start % w_, start / w_), start));
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  const uint8_t* blocked = blocked_.data();
  float* cost = cost_.data();
  uint32_t* seen = seen_.data();
  int* came_from = came_from_.data();
  bool found = false;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), later);
    const uint64_t top = open.back();
    open.pop_back();
    const int cell = static_cast<int>(static_cast<uint32_t>(top));
    if (cell == goal) {
      found = true;
      break;
    }
    const uint32_t f_bits = static_cast<uint32_t>(top >> 32);
    float f;
    std::memcpy(&f, &f_bits, sizeof f);
    const int cx = cell % w_, cy = cell / w_;
    const float here = cost[cell];
    if (f > here + heuristic(cx, cy) + 1e-4f) continue;  // an outdated entry
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + kDx[k], ny = cy + kDy[k];
      if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
      const int next = ny * w_ + nx;
      if (blocked[next]) continue;
      // No corner cutting: a diagonal needs both cells beside it free.
      if (k >= 4 && (blocked[cy * w_ + nx] || blocked[ny * w_ + cx])) continue;
      const float g = here + (k >= 4 ? 1.41421356f : 1.0f);
      if (seen[next] == search_id_ && g >= cost[next]) continue;
      seen[next] = search_id_;
      cost[next] = g;
      came_from[next] = cell;
      open.push_back(key(g + heuristic(nx, ny), next));
      std::push_heap(open.begin(), open.end(), later);
    }
  }
  if (!found) return error;
  Path path;
  int steps = 0;
  for (int c = goal; c >= 0; c = came_from[c]) ++steps;
  path.waypoints.resize(steps);
  for (int c = goal, i = steps - 1; c >= 0; c = came_from[c], --i) path.waypoints[i] = CentreOf(c);
  path.waypoints.back() = to;
  return path;
}

}  // namespace emberfall
