#pragma once
// The world: every scene object, the frame loop, the game clock, timed sequences, the tag index
// and scene loading. One world lives for the whole program; scenes load into it.
//
// The frame, in this order (Frame()):
//  1. Start steps of behaviours that have not started, children before their parents.
//     Creation steps already ran (parents first) when the behaviour was spawned, loaded or
//     first activated.
//  2. The due fixed steps (0.02 s each; the frame delta is clamped to 0.333 s, which bounds
//     them): for each, the physics ticks of all live behaviours, then every System::FixedStep
//     (the physics step, whose contact events are buffered and dispatched after it).
//  3. Frame ticks.
//  4. Timed sequences whose wait has run out, then due delayed and repeating calls.
//  5. Late frame ticks.
//  6. System::FrameUpdate (particles with their hit reports), then System::Draw.
//  7. Due destruction requests take effect; a requested scene load happens last, so that
//     anything that runs during the frame sees the scene it started in.
// The engine's systems, and their order within steps 2 and 6, are listed in engine_systems.h.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/sequence.h"
#include "platform/core/system.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"

namespace emberfall {

class DataLoader;
class FieldCopyContext;

/// Hashes strings and string views alike, so that lookups by a view build no string.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
/// Active objects by tag.
using TagIndex = std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>>;

/// The description of one object that World::CreateObject builds: what a scene file says of an
/// object, in one place. The defaults are those of a new object.
struct ObjectDef {
  std::string name = "Object";
  std::string tag = "Untagged";
  int layer = 0;  // collision layer, 0..31
  bool active = true;
  /// The pose relative to the parent.
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  GameObject* parent = nullptr;
  /// Components of these registered types, in this order, with their declared defaults.
  std::vector<const TypeInfo*> components;
  /// When set, the object is a copy of this tree (its components with their field values, and its
  /// children, as Spawn makes it); the fields above then replace those of the copy's root.
  GameObject* copy_of = nullptr;
  /// Built outside every scene, as templates are: it takes no callbacks and is not found until
  /// AddToScene, so that a loader can build a whole file and set its fields first. Under a staged
  /// or template parent an object is always staged.
  bool staged = false;
};

struct GameClock {
  /// Scaled game time in seconds since the world began.
  double time = 0;
  /// Scaled frame delta; inside physics ticks it is the fixed step.
  float delta = 0;
  /// The fixed step in seconds.
  float fixed_delta = 0.02f;
  /// Multiplies the passing of game time; 0 pauses (no fixed steps, waits stand still).
  float time_scale = 1;
  /// The longest real frame delta that is accounted; longer frames slow the game down.
  float max_delta = 0.333f;
  double unscaled_time = 0;
  float unscaled_delta = 0;
  long frame_count = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world whose frame runs on this thread (the last one constructed and not destroyed).
  static World* Current();

  GameClock& clock() { return clock_; }
  Input& input() { return input_; }
  Random& random() { return GameRandom(); }

  // ---- objects ----
  /// A new active object in the scene (or under `parent`).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// The object `def` describes, in the scene (or under its parent) unless it is staged. Creation
  /// steps of its behaviours run at once when it enters the scene active.
  GameObject* CreateObject(const ObjectDef& def);
  /// Puts staged trees into the scene in this order (attach, index, activate). All of them stop
  /// being staged first, so that the creation steps of the first see the others as scene objects.
  void AddToScene(std::span<GameObject* const> roots);
  /// Deletes a staged tree at once, without callbacks (a load that failed halfway).
  void DiscardStaged(GameObject& root);
  /// Adds a component of a registered type. On a scene object that is active, a behaviour's
  /// creation step runs at once.
  Component* AddComponent(GameObject& object, const TypeInfo& type);
  /// The same by C++ type. A type nobody registered is a programmer error: it asserts in debug
  /// builds, and otherwise logs the type's name and adds nothing (nullptr).
  template <class T>
  T* AddComponent(GameObject& object) {
    const TypeInfo* type = TypeRegistry::Get().Find<T>();
    if (!type) {
      ReportUnregisteredType("AddComponent", typeid(T));
      return nullptr;
    }
    return static_cast<T*>(AddComponent(object, *type));
  }
  /// A copy of `original` (a template or a scene object) at a world position and rotation.
  /// The copy takes the original's current field values; references into the original tree
  /// point into the copy. Creation steps run at once; start steps before the first tick.
  GameObject* Spawn(GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  /// A copy that keeps the original's local transform.
  GameObject* Spawn(GameObject& original, GameObject* parent = nullptr);
  /// Requests destruction of an object and its children, now (taking effect at the end of the
  /// frame) or after `delay` scaled seconds. From the request on, it takes no callbacks.
  void Destroy(GameObject* object, float delay = 0);
  /// Marks a root object (and so its tree) to survive scene loads.
  void KeepOnLoad(GameObject* object);

  // ---- finding ----
  /// An active object with that tag, or nullptr. O(1).
  GameObject* FindWithTag(std::string_view tag) const;
  /// All active objects with that tag (do not keep the reference across frames).
  const std::vector<GameObject*>& FindAllWithTag(std::string_view tag) const;
  /// Number of active objects per tag.
  const TagIndex& tag_index() const { return tags_; }
  /// An active object with that name, or nullptr.
  GameObject* FindByName(std::string_view name) const;
  /// The first live-in-scene component of type T (active or not), or nullptr.
  template <class T>
  T* FindFirst() const {
    const TypeInfo* type = TypeRegistry::Get().Find<T>();
    return type ? static_cast<T*>(FindFirstOfType(*type)) : nullptr;
  }
  Component* FindFirstOfType(const TypeInfo& type) const;
  /// Scene objects without a parent, in creation order (templates excluded).
  std::vector<GameObject*> Roots() const;
  size_t object_count() const { return objects_.size(); }

  // ---- timing ----
  /// Starts a timed sequence owned by `owner`; it has already run up to its first wait.
  void StartSequence(Behaviour& owner, Sequence sequence);
  /// Ends every sequence of `owner`.
  void StopSequences(Behaviour& owner);
  /// Calls `fn` after `delay` scaled seconds, unless `owner` is destroyed first.
  void Invoke(Behaviour& owner, std::function<void()> fn, float delay);
  /// Calls `fn` after `delay` seconds (at once when 0) and then every `rate` seconds.
  void InvokeRepeating(Behaviour& owner, std::function<void()> fn, float delay, float rate);
  /// Cancels the delayed and repeating calls of `owner`.
  void CancelInvokes(Behaviour& owner);
  /// Used by Wait: puts a suspended sequence on the schedule.
  void ScheduleSequence(Sequence::CoHandle handle);

  // ---- frames and scenes ----
  /// Runs one frame for `real_delta` seconds of real time.
  void Frame(float real_delta);
  /// Requests the scene with that build index; it loads at the end of the frame.
  void LoadScene(int build_index);
  /// The build index of the scene loaded last (-1 before the first).
  int scene_index() const { return scene_index_; }
  /// Loads scene files for LoadScene; set by the app (see data_loader.h).
  void set_data(DataLoader* data) { data_ = data; }
  DataLoader* data() const { return data_; }
  /// Loads the scene at once, outside a frame (start-up, tests). False when it failed.
  bool LoadSceneNow(int build_index);
  /// True once a scene load failed (a bad data file): the program should stop.
  bool scene_load_failed() const { return scene_load_failed_; }

  // ---- systems ----
  template <class S>
  S* AddSystem(std::unique_ptr<S> system) {
    S* raw = system.get();
    systems_.push_back(std::move(system));
    systems_stamp_ = NewSystemsStamp();
    return raw;
  }
  /// The first system that is an S, or nullptr. Components ask it whenever they attach; which
  /// system it is changes only when one is added, so the answer is kept per type and thread until
  /// then (the stamp is new for every world and every added system).
  template <class S>
  S* system() const {
    struct Found {
      const World* world = nullptr;
      uint64_t stamp = 0;
      S* system = nullptr;
    };
    thread_local Found found;
    if (found.world == this && found.stamp == systems_stamp_) return found.system;
    S* match = nullptr;
    for (auto& s : systems_)
      if ((match = dynamic_cast<S*>(s.get()))) break;
    found = {this, systems_stamp_, match};
    return match;
  }

  /// Called for every object spawned from a template and every object destroyed (traces).
  std::function<void(const GameObject&)> on_spawn;
  std::function<void(const GameObject&)> on_destroy;
  /// Called after every scene load with its build index.
  std::function<void(int)> on_scene_loaded;

 private:
  friend class GameObject;
  struct Timer;
  struct ScheduledSequence;

  static uint64_t NewSystemsStamp();
  GameObject* NewObject(std::string name, GameObject* parent, bool is_template);
  /// Puts a freshly built tree into the scene: attach components, index, activate.
  void EnterScene(GameObject& root);
  void UpdateActive(GameObject& object, bool parent_active);
  void SetIndexed(GameObject& object, bool indexed);
  void Retag(GameObject& object, const std::string& old_tag);
  void Rename(GameObject& object, const std::string& old_name);
  void IndexName(GameObject& object);
  void UnindexName(GameObject& object, const std::string& key);
  void AddToType(Component& component);
  void RemoveFromType(Component& component);
  void CreateBehaviour(Behaviour& b);
  void RegisterHooks(Behaviour& b);
  void UnregisterHooks(Behaviour& b);
  void MarkDestroyed(GameObject& object);
  void DestroyNow(GameObject& object);
  void FlushDestroyed();
  void RunStarts();
  void RunTicks(TickKind kind);
  void RunSequences();
  void RunTimers();
  void UnloadScene();
  GameObject* CopyTree(GameObject& original, GameObject* parent, FieldCopyContext& ctx);
  GameObject* MakeCopy(GameObject& original);
  GameObject* Place(GameObject& original, GameObject* copy, GameObject* parent);

  GameClock clock_;
  Input input_;
  double accumulator_ = 0;
  std::vector<GameObject*> objects_;  // every scene and template object, owned here
  TagIndex tags_;
  std::unordered_map<std::string, std::vector<GameObject*>> names_;  // scene objects by name
  std::vector<std::vector<Component*>> by_type_;   // live scene components per type index, with holes
  std::vector<size_t> type_holes_;                 // holes per list of by_type_
  std::vector<Behaviour*> ticks_[kTickKindCount];  // per tick kind, the behaviours that take it
  std::vector<Handle<Behaviour>> pending_start_;   // created, not yet started
  std::vector<GameObject*> destroy_queue_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<Sequence::CoHandle> sequences_;
  std::vector<std::unique_ptr<System>> systems_;
  uint64_t systems_stamp_ = 0;  // see system()
  DataLoader* data_ = nullptr;
  uint64_t next_serial_ = 0;  // creation order of objects, for Roots and FindByName
  int scene_index_ = -1;
  int pending_scene_ = -1;
  bool scene_load_failed_ = false;
  World* previous_current_ = nullptr;
};

template <class T>
T* GameObject::Add() {
  return world_->AddComponent<T>(*this);
}

}  // namespace emberfall
