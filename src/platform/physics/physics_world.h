#pragma once
// The 2D physics layer on Box2D 2.4: the system that steps bodies (body.h) and colliders
// (collider.h), dispatches their contacts to behaviours, answers ray casts and keeps the matrix of
// collision layers.
//
// One fixed step (FixedStep, after the behaviours' physics ticks), in this order:
//  1. Bodies follow the transforms that game code changed since the last step (walking enemies
//     are placed through their transform); colliders attached, enabled or activated since then get
//     their fixtures, shaped by the scale their object has now.
//  2. Each pending MoveTo becomes the velocity that reaches its target in this step, drag
//     suspended for the step.
//  3. Box2D steps: 8 velocity and 3 position iterations. The world is locked meanwhile, so the
//     contact listener only records what began and ended. Box2D's own continuous collision is
//     off: a dynamic body that moved farther than a quarter of its narrowest solid shape in the
//     step (a charge, a dash, a far MoveTo) is swept from where it began against the static and
//     kinematic solids on the way and stopped where it first meets one; its contact begins at the
//     next step. Slower bodies sink at most that far into a wall before it pushes them out.
//  4. MoveTo velocities are cleared. A trigger that a moved body passed right through within the
//     step (touching it neither before nor after) is recorded as an entry and an exit.
//  5. Moving bodies write their pose back to their scene objects.
//  6. Contacts are dispatched in this order: trigger entries, trigger stays, trigger exits,
//     collision entries, collision stays, collision exits.
//
// Contact rules:
//  - Box2D forms contacts only where at least one body of the pair is dynamic.
//  - A stay is given for every step that ends with the pair touching, the step of the entry
//    included: N steps of overlap give N stays (lava that hurts on each stay hurts N times); the
//    step of the exit gives none. A pair that touches and parts within one step gets its entry and
//    its exit.
//  - Each side is called with the other collider: the behaviours on the collider's own object
//    and, when the collider rides the body of another object (a parent), those on that object.
//  - A pair is dispatched only if both colliders are still live when it comes up (enabled, object
//    active and not being destroyed); then, before every single callback, its receiver is checked
//    again. So a bullet that destroys itself on its first enemy reaches no second one, and two
//    bullets that destroy each other both get their entry.
//  - Disabling a collider, deactivating or destroying its object ends its contacts with no
//    callback to either side. Enabling or activating it again, or spawning it inside something,
//    gives an entry at the next step.
//  - Only live behaviours (Behaviour::IsLive) are called, and only for the hooks their type
//    overrides.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/system.h"

class b2Body;
class b2World;

namespace emberfall {

class Body;
class Collider;
class GameObject;
class TypeRegistry;

/// Registers Body, BoxCollider, CircleCollider and PolygonCollider.
void RegisterPhysicsTypes(TypeRegistry& registry);

/// Whether a spawner may copy `original` into `world`: true without a physics world, else as
/// PhysicsWorld::AdmitSpawn says (refusing, with one warning, past the body budget).
bool RoomToSpawn(World& world, const GameObject& original);

/// Every collision layer.
inline constexpr uint32_t kAllLayers = 0xffffffffu;

/// Whether a query meets trigger colliders.
enum class QueryTriggers { kWorldSetting, kHit, kIgnore };

/// The closest hit of a ray cast.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec2 point{0, 0};
  /// Surface normal at the point, pointing out of the collider.
  Vec2 normal{0, 0};
  /// From the origin, in world units.
  float distance = 0;
  /// distance / the length of the cast (100,000 units for an unbounded cast).
  float fraction = 0;
};

/// The engine system that owns the Box2D world (see the top of this file).
class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The physics world installed in `world`, or nullptr.
  static PhysicsWorld* Of(World& world);

  /// One step of `dt` seconds (the game clock's fixed step, 0.02): see the top of this file.
  void FixedStep(World& world, float dt) override;

  // ---- collision layers ----

  /// Reads the layer names, the pairs of layers that do not collide and the query setting:
  /// {"layers": {"Player": 8, ...}, "ignore": [["Player", "PlayerBullet"], [9, 9], ...],
  ///  "queriesHitTriggers": true}. Every key is optional. On a bad file keeps the settings it had
  /// and returns false with *error (when given) set to one line naming the file and the key.
  bool LoadSettings(const std::string& path, std::string* error);
  /// Whether colliders on layers a and b (0..31) meet. All pairs do by default. Contacts that
  /// exist already are filtered again at the next step.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  /// The number of a named layer, or -1.
  int LayerNamed(std::string_view name) const;
  /// The mask of the named layers (unknown names add nothing).
  uint32_t LayerMask(std::initializer_list<std::string_view> names) const;

  // ---- the body budget ----

  /// The most Box2D bodies one world holds: dynamic, kinematic and static bodies, and the static
  /// bodies of colliders without a body to ride. A few hundred is a busy arena; tens of
  /// thousands piled on one spot take gigabytes in Box2D's broad phase and then crash it. Past the
  /// budget a Body stays outside the physics world and a collider that needs a body of its own
  /// gets no shape; one warning says so for each run of refusals.
  static constexpr int kBodyBudget = 20000;
  int body_budget() const { return body_budget_; }
  /// Lowers (or raises) the budget, for tests.
  void set_body_budget(int budget) { body_budget_ = budget; }
  /// The Box2D bodies it holds now.
  int body_count() const;
  /// Whether `bodies` more fit in the budget: a loader or spawner asks before it creates a batch.
  bool HasRoomFor(int bodies) const;
  /// Whether a copy of `original` (a template) fits: the Box2D bodies it would need fit in the
  /// budget. If not, the first refusal of a run logs a warning.
  bool AdmitSpawn(const GameObject& original);
  /// The Box2D bodies a copy of `tree` needs: one per Body, one per collider with no Body above it.
  static int BodiesFor(const GameObject& tree);

  // ---- queries ----

  /// Whether ray casts hit trigger colliders; true by default.
  bool queries_hit_triggers() const { return queries_hit_triggers_; }
  void set_queries_hit_triggers(bool hit) { queries_hit_triggers_ = hit; }

  /// The closest collider on a layer in `layer_mask` that the ray from `origin` along `direction`
  /// (any length but 0) meets within `max_distance`, or none; triggers as `triggers` says (by
  /// default as queries_hit_triggers says). Colliders the ray starts inside are not hit. Bodies
  /// are where the last step (or a teleport) left them.
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    uint32_t layer_mask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::kWorldSetting);

  /// The Box2D world (engine-internal and for tests; the game goes through Body and Collider).
  b2World& b2world();

 private:
  friend class Body;
  friend class Collider;
  struct Impl;

  /// Lists a body whose pose follows `object` (and the other way round); its index in the list
  /// is kept in `slot` and updated as the list changes.
  void Link(b2Body* body, GameObject& object, int& slot);
  void Unlink(int& slot);
  /// The object was moved while the body was disabled: the body goes where the object is.
  void Resync(int slot);
  /// The body was teleported: the object goes where the body is.
  void Teleported(int slot);
  /// The body was turned in place: the object takes the turn, and a walk of the object since the
  /// last step still moves the body at the next one.
  void Turned(int slot);
  void RequestBuild(Collider& collider);
  void CancelBuild(Collider& collider);
  /// A collider turned from trigger to solid or back: its touching contacts change kind.
  void KindsChanged();
  void RequestMove(Body& body);
  void CancelMove(Body& body);
  /// Builds the fixtures of colliders that asked for one.
  void BuildPending();
  /// Whether a new Box2D body for `object` fits in the budget; the first refusal of a run logs a
  /// warning.
  bool AdmitBody(const GameObject& object);
  /// Gives one contact callback (its kind in dispatch order) to the behaviours `self` reaches.
  static void Deliver(Collider& self, Collider& other, int kind);

  std::unique_ptr<Impl> impl_;
  bool queries_hit_triggers_ = true;
  int body_budget_ = kBodyBudget;
  bool budget_warned_ = false;  // since the last body that fitted
};

}  // namespace emberfall
