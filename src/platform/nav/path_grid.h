#pragma once
// Grid path finding over the scene's static colliders (component types "PathGrid",
// "PathRequester", "PathFollower"; the PathService system serves them).
//
// The grid: a `PathGrid` component in the scene authors the cell count and cell size; the grid is
// centred on its object. A cell is blocked where a solid (non-trigger) collider without a moving
// body overlaps it; triggers such as lava and every dynamic body (players, enemies) leave it free.
// The cells are taken from the physics layer when the first request is served after a scene
// starts, and again every `refreshInterval` seconds when that is positive (obstacles that spawn).
//
// Searches are A* over 8 neighbours; a diagonal step is taken only when both cells beside it are
// free, so paths never cut a blocked corner. Requests queue in the service and are served in the
// frame's system update, at most `searchesPerFrame` of them per frame for all agents together,
// oldest first. Each answer is delivered through its callback on the game thread, once per
// request. A request that cannot be served (no grid, start or goal outside the grid or blocked,
// goal unreachable) is answered with the error flag set and no waypoints.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/system.h"

namespace emberfall {

class TypeRegistry;
class World;

/// Registers PathGrid, PathRequester and PathFollower.
void RegisterPathTypes(TypeRegistry& registry);

/// An answer to a path request.
struct Path {
  /// True when no path could be found; then there are no waypoints.
  bool error = false;
  /// World positions from the start to the goal: the centres of the cells passed, the last one
  /// replaced by the goal itself.
  std::vector<Vec2> waypoints;
};

using PathCallback = std::function<void(const Path&)>;

/// The authored grid settings. The grid covers width x height cells of cellSize units, centred
/// on the object's position.
class PathGrid : public Component {
 public:
  int width = 64;
  int height = 64;
  float cellSize = 1;
  /// Searches served per frame for all agents together.
  int searchesPerFrame = 8;
  /// Seconds between rebuilds of the blocked cells; 0 builds them once.
  float refreshInterval = 0;

  void Fields(FieldList& f) override;
};

/// An agent's path requester: one request at a time.
class PathRequester : public Component {
 public:
  /// True when no request of this requester is waiting for its answer.
  bool IsDone() const { return !pending_; }
  /// Asks for a path from `from` to `to`; `done` is called with the answer in a later system
  /// update. A request still waiting is replaced (its callback is never called).
  void StartPath(Vec2 from, Vec2 to, PathCallback done);
  void OnDetach() override;

 private:
  friend class PathService;
  bool pending_ = false;
  uint64_t ticket_ = 0;
};

/// Moves its object's body along paths to `destination` at up to `maxSpeed` units per second,
/// asking for a new path every `repathInterval` seconds. A `maxSpeed` of 0 (or less) stops it.
/// It steers by setting the body's velocity in every fixed step; without a body it moves the
/// transform. An answer with the error flag keeps the path it had.
class PathFollower : public Component {
 public:
  Handle<GameObject> destination;
  /// When `destination` is unset or gone: the first active object with this tag (a template
  /// cannot reference scene objects, so its copies find the player this way).
  std::string destinationTag;
  float maxSpeed = 5;
  float repathInterval = 0.5f;
  /// A waypoint counts as passed within this distance.
  float reachDistance = 0.5f;
  /// It stands once this near the end of its path (when larger than reachDistance): a
  /// destination with a body of its own is never reached, and would be shoved along instead.
  float stopDistance = 0;

  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnDetach() override;

  /// The path being followed (empty before the first answer).
  const std::vector<Vec2>& path() const { return path_; }
  size_t current_waypoint() const { return current_; }

 private:
  friend class PathService;
  std::vector<Vec2> path_;
  size_t current_ = 0;
  double next_request_ = 0;
  bool pending_ = false;
  uint64_t ticket_ = 0;
};

/// The engine system behind the path components (see the top of this file).
class PathService : public System {
 public:
  /// The path service installed in `world`, or nullptr.
  static PathService* Of(World& world);

  /// Followers steer their bodies (before the physics step when installed before the physics
  /// layer) and ask for new paths when due.
  void FixedStep(World& world, float dt) override;
  /// Serves up to the frame's budget of queued requests and delivers their answers.
  void FrameUpdate(World& world, float dt) override;
  void OnSceneUnload(World& world) override;

  /// Queues a request; the answer goes to `done` unless Cancel(ticket) comes first.
  uint64_t Submit(Vec2 from, Vec2 to, PathCallback done);
  void Cancel(uint64_t ticket);
  /// Takes the blocked cells from the physics layer again at the next request served.
  void Invalidate() { built_ = false; }
  /// The search itself, at once (tests and tools); builds the grid when needed.
  Path FindPath(World& world, Vec2 from, Vec2 to);
  /// Whether the cell holding `point` is blocked (true outside the grid or without one).
  bool IsBlocked(World& world, Vec2 point);
  size_t queued() const { return queue_.size(); }

  void AddFollower(PathFollower* f) { followers_.push_back(f); }
  void RemoveFollower(PathFollower* f);

 private:
  struct Request {
    uint64_t ticket;
    Vec2 from, to;
    PathCallback done;
  };
  bool EnsureGrid(World& world);
  void Build(World& world, const PathGrid& grid);
  int CellOf(Vec2 p) const;
  Vec2 CentreOf(int cell) const;

  std::deque<Request> queue_;
  std::vector<PathFollower*> followers_;
  uint64_t next_ticket_ = 1;
  // The grid as last built.
  bool built_ = false;
  double built_at_ = 0;
  int w_ = 0, h_ = 0;
  float cell_ = 1;
  Vec2 corner_{0, 0};  // lower-left corner of cell 0
  std::vector<uint8_t> blocked_;
  // Search scratch, reused across searches.
  std::vector<float> cost_;
  std::vector<int> came_from_;
  std::vector<uint32_t> seen_;
  std::vector<uint64_t> open_;
  uint32_t search_id_ = 0;
};

}  // namespace emberfall
