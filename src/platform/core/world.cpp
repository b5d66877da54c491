#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>

#include "platform/core/log.h"
#include "platform/data/data_loader.h"
#include "platform/data/field_io.h"

namespace emberfall {
namespace {

thread_local World* g_current = nullptr;

const std::vector<GameObject*>& EmptyList() {
  static const std::vector<GameObject*> empty;
  return empty;
}

constexpr TickKind kTickKinds[kTickKindCount] = {TickKind::Frame, TickKind::Physics, TickKind::Late};

constexpr size_t Index(TickKind kind) { return static_cast<size_t>(kind); }

/// The type's hook bit that says it overrides that tick.
constexpr unsigned HookBit(TickKind kind) {
  switch (kind) {
    case TickKind::Frame:
      return kHookFrame;
    case TickKind::Physics:
      return kHookPhysics;
    case TickKind::Late:
      return kHookLate;
  }
  return 0;
}

template <class F>
void ForTree(GameObject& object, F&& f) {
  f(object);
  for (size_t i = 0; i < object.children().size(); ++i) ForTree(*object.children()[i], f);
}

}  // namespace

struct World::Timer {
  enum class Kind { Call, Repeat, DestroyObject } kind;
  Handle<Behaviour> owner;
  Handle<GameObject> target;
  std::function<void()> fn;
  double due = 0;
  float rate = 0;
  long frame = 0;
  bool done = false;  // ran or cancelled: dropped at the end of the timer pass
};

// ---- Behaviour / Component bits that need the world ----

World& Component::world() const { return owner_->world(); }

bool Behaviour::IsLive() const {
  const GameObject& o = game_object();
  return enabled && started_ && o.active_in_hierarchy() && !o.destroy_requested();
}

// ---- World ----

uint64_t World::NewSystemsStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

World::World() {
  systems_stamp_ = NewSystemsStamp();
  previous_current_ = g_current;
  g_current = this;
  by_type_.resize(TypeRegistry::Get().type_count());
}

World::~World() {
  for (Sequence::CoHandle h : sequences_) h.destroy();
  sequences_.clear();
  // Detach everything while the systems still exist; no game callbacks at shutdown.
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_)
    if (!o->parent_) roots.push_back(o);
  for (GameObject* r : roots) {
    ForTree(*r, [](GameObject& o) {
      for (auto it = o.components_.rbegin(); it != o.components_.rend(); ++it)
        if (o.in_scene_) (*it)->OnDetach();
    });
  }
  for (GameObject* r : roots) {
    std::vector<GameObject*> tree;
    ForTree(*r, [&](GameObject& o) { tree.push_back(&o); });
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) delete *it;
  }
  objects_.clear();
  systems_stamp_ = NewSystemsStamp();  // a system going now is no longer found
  systems_.clear();
  if (g_current == this) g_current = previous_current_;
}

World* World::Current() { return g_current; }

GameObject* World::NewObject(std::string name, GameObject* parent, bool is_template) {
  auto* object = new GameObject(*this);
  object->name_ = std::move(name);
  object->template_ = is_template;
  object->serial_ = ++next_serial_;
  object->object_slot_ = static_cast<int>(objects_.size());
  objects_.push_back(object);
  if (parent) {
    object->parent_ = parent;
    parent->children_.push_back(object);
  }
  return object;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  ObjectDef def;
  def.name = std::move(name);
  def.parent = parent;
  return CreateObject(def);
}

GameObject* World::CreateObject(const ObjectDef& def) {
  GameObject* parent = def.parent;
  const bool staged = def.staged || (parent && parent->template_);
  GameObject* object;
  if (def.copy_of) {
    object = MakeCopy(*def.copy_of);
    if (staged) ForTree(*object, [](GameObject& o) { o.template_ = true; });
    if (parent) {
      object->parent_ = parent;
      parent->children_.push_back(object);
    }
    object->name_ = def.name;
  } else {
    object = NewObject(def.name, parent, staged);
  }
  object->tag_ = def.tag;
  object->layer_ = def.layer;
  object->active_self_ = def.active;
  object->transform_.position_ = def.position;
  object->transform_.rotation_ = def.rotation;
  object->transform_.scale_ = def.scale;
  for (const TypeInfo* type : def.components) AddComponent(*object, *type);
  if (!staged && (!parent || parent->in_scene_)) {
    EnterScene(*object);
    if (def.copy_of && def.copy_of->template_ && on_spawn) on_spawn(*object);
  }
  return object;
}

void World::AddToScene(std::span<GameObject* const> roots) {
  for (GameObject* root : roots) ForTree(*root, [](GameObject& o) { o.template_ = false; });
  for (GameObject* root : roots) EnterScene(*root);
}

void World::DiscardStaged(GameObject& root) {
  // Objects in the scene go through Destroy, with their callbacks.
  assert(root.template_ && !root.in_scene_ && !root.parent_ &&
         "DiscardStaged of an object that is not a staged root");
  if (!root.template_ || root.in_scene_ || root.parent_) return;
  DestroyNow(root);
}

Component* World::AddComponent(GameObject& object, const TypeInfo& type) {
  std::unique_ptr<Component> created = type.create();
  Component* c = created.get();
  c->owner_ = &object;
  c->type_ = &type;
  c->type_index_ = static_cast<size_t>(type.index);
  object.components_.push_back(std::move(created));
  if (!object.in_scene_) return c;
  AddToType(*c);
  c->OnAttach();
  if (auto* b = c->AsBehaviour()) {
    RegisterHooks(*b);
    if (object.active_in_hierarchy_) CreateBehaviour(*b);
  } else if (!object.active_in_hierarchy_) {
    c->OnActiveChanged(false);
  }
  return c;
}

void World::EnterScene(GameObject& root) {
  ForTree(root, [&](GameObject& o) {
    o.in_scene_ = true;
    IndexName(o);
    for (auto& c : o.components_) {
      AddToType(*c);
      c->OnAttach();
      if (auto* b = c->AsBehaviour()) RegisterHooks(*b);
    }
  });
  // Components start out as if inactive; activation then switches on what is active.
  ForTree(root, [&](GameObject& o) {
    for (auto& c : o.components_)
      if (!c->AsBehaviour()) c->OnActiveChanged(false);
  });
  UpdateActive(root, !root.parent_ || root.parent_->active_in_hierarchy_);
}

void World::UpdateActive(GameObject& o, bool parent_active) {
  // A dying object (and so its tree) takes no more callbacks: it keeps its state until it goes.
  if (o.destroy_requested_) return;
  const bool active = parent_active && o.active_self_ && o.in_scene_ && !o.destroy_requested_;
  const size_t first_new = pending_start_.size();
  if (active != o.active_in_hierarchy_) {
    o.active_in_hierarchy_ = active;
    SetIndexed(o, active);
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      auto* b = c->AsBehaviour();
      if (!b) {
        c->OnActiveChanged(active);
        continue;
      }
      if (!active) {
        ++b->activation_epoch_;
        if (b->created_) b->OnDisable();
      } else if (!b->created_) {
        CreateBehaviour(*b);
      } else {
        b->OnEnable();
      }
      if (o.destroy_requested_) return;
    }
  }
  // Start steps run children first, so that a parent's start step finds its children set up
  // (the run state gives the HUD bars their first value after the bars set their ranges): this
  // object's new entries move behind those its children add.
  const size_t own_end = pending_start_.size();
  for (size_t i = 0; i < o.children_.size(); ++i) UpdateActive(*o.children_[i], o.active_in_hierarchy_);
  if (own_end > first_new && pending_start_.size() > own_end)
    std::rotate(pending_start_.begin() + static_cast<std::ptrdiff_t>(first_new),
                pending_start_.begin() + static_cast<std::ptrdiff_t>(own_end), pending_start_.end());
}

void World::CreateBehaviour(Behaviour& b) {
  b.created_ = true;
  b.OnCreate();
  if (b.game_object().destroy_requested_) return;
  b.OnEnable();
  pending_start_.push_back(&b);
}

void World::RegisterHooks(Behaviour& b) {
  for (TickKind kind : kTickKinds) {
    if (!(b.type().hooks & HookBit(kind))) continue;
    auto& list = ticks_[Index(kind)];
    b.tick_slot_[Index(kind)] = static_cast<int>(list.size());
    list.push_back(&b);
  }
}

void World::UnregisterHooks(Behaviour& b) {
  for (TickKind kind : kTickKinds) {
    const size_t k = Index(kind);
    const int slot = b.tick_slot_[k];
    if (slot < 0) continue;
    auto& list = ticks_[k];
    list[slot] = list.back();
    list[slot]->tick_slot_[k] = slot;
    list.pop_back();
    b.tick_slot_[k] = -1;
  }
}

void World::SetIndexed(GameObject& o, bool indexed) {
  indexed = indexed && o.in_scene_ && !o.template_ && !o.destroy_requested_;
  if (indexed == (o.tag_slot_ >= 0)) return;
  auto& list = tags_[o.tag_];
  if (indexed) {
    o.tag_slot_ = static_cast<int>(list.size());
    list.push_back(&o);
  } else {
    GameObject* last = list.back();
    list[o.tag_slot_] = last;
    last->tag_slot_ = o.tag_slot_;
    list.pop_back();
    o.tag_slot_ = -1;
  }
}

void World::Retag(GameObject& o, const std::string& old_tag) {
  if (o.tag_slot_ < 0) return;
  const std::string new_tag = o.tag_;
  o.tag_ = old_tag;
  SetIndexed(o, false);
  o.tag_ = new_tag;
  SetIndexed(o, true);
}

void World::Rename(GameObject& o, const std::string& old_name) {
  if (!o.in_scene_) return;
  UnindexName(o, old_name);
  IndexName(o);
}

// Objects by name, in per-name lists with each object's slot: many objects share a name (every
// copy of a template), so removal must not search the list. Each object keeps a pointer to its
// list (the map's nodes stay put): removal looks the name up only when the list empties.
void World::IndexName(GameObject& o) {
  auto& list = names_[o.name_];
  o.name_slot_ = static_cast<int>(list.size());
  o.name_list_ = &list;
  list.push_back(&o);
}

void World::UnindexName(GameObject& o, const std::string& key) {
  if (o.name_slot_ < 0) return;
  auto& list = *o.name_list_;
  GameObject* last = list.back();
  list[o.name_slot_] = last;
  last->name_slot_ = o.name_slot_;
  list.pop_back();
  o.name_slot_ = -1;
  o.name_list_ = nullptr;
  if (list.empty()) names_.erase(key);  // names made at run time would pile up otherwise
}

// Live components per type, in attach order (FindFirst gives the earliest). Removal leaves a
// hole; the list is compacted once holes are the larger part, so removal is O(1) amortised.
void World::AddToType(Component& c) {
  const size_t t = static_cast<size_t>(c.type().index);
  if (by_type_.size() <= t) by_type_.resize(t + 1);
  if (type_holes_.size() <= t) type_holes_.resize(t + 1);
  c.type_slot_ = static_cast<int>(by_type_[t].size());
  by_type_[t].push_back(&c);
}

void World::RemoveFromType(Component& c) {
  if (c.type_slot_ < 0) return;
  const size_t t = static_cast<size_t>(c.type().index);
  auto& list = by_type_[t];
  list[c.type_slot_] = nullptr;
  c.type_slot_ = -1;
  if (++type_holes_[t] * 2 <= list.size()) return;
  std::erase(list, nullptr);
  for (size_t i = 0; i < list.size(); ++i) list[i]->type_slot_ = static_cast<int>(i);
  type_holes_[t] = 0;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() || it->second.empty() ? nullptr : it->second.front();
}

const std::vector<GameObject*>& World::FindAllWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? EmptyList() : it->second;
}

GameObject* World::FindByName(std::string_view name) const {
  auto it = names_.find(std::string(name));
  if (it == names_.end()) return nullptr;
  GameObject* best = nullptr;
  for (GameObject* o : it->second) {
    // The earliest created of the matches, so that the answer does not depend on list order.
    if (o->active_in_hierarchy_ && (!best || o->serial_ < best->serial_)) best = o;
  }
  return best;
}

Component* World::FindFirstOfType(const TypeInfo& type) const {
  if (static_cast<size_t>(type.index) >= by_type_.size()) return nullptr;
  for (Component* c : by_type_[type.index])
    if (c && !c->game_object().destroy_requested_) return c;
  return nullptr;
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_)
    if (!o->parent_ && o->in_scene_) roots.push_back(o);
  std::sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) { return a->serial_ < b->serial_; });
  return roots;
}

// ---- spawning ----

namespace {

/// What copying a tree needs besides the tree: kept between copies, so that a copy allocates
/// nothing for its bookkeeping once the buffers have grown to the largest tree copied.
struct CopyScratch {
  FieldCopyContext ctx;
  FieldList from, to;
  bool busy = false;
};
thread_local CopyScratch t_copy_scratch;

/// How to copy the fields of one component class: the fields its Fields declares, each with its
/// place as an offset from the start of the object instead of a pointer. Every object of a class
/// declares the same fields at the same offsets, so the list is made once, from the first object
/// of the class that is copied, and each copy then runs no Fields at all.
struct CopyPlan {
  const std::type_info* cls = nullptr;  // the class it was made for; nullptr until made
  bool inside = false;                  // every field lies within the object (else no plan)
  std::vector<Field> fields;            // ptr holds the offset from the object's start
};
thread_local std::vector<CopyPlan> t_copy_plans;  // by type index

/// The plan for `original`'s class, made now (from the fields it lists into `s.from`) if it is the first of
/// its class; nullptr when its fields cannot be copied by offset (one lies outside the object) or
/// the index is taken by another class.
const CopyPlan* PlanFor(Component& original, const void* begin, size_t size, CopyScratch& s) {
  const size_t index = static_cast<size_t>(original.type().index);
  if (t_copy_plans.size() <= index) t_copy_plans.resize(index + 1);
  CopyPlan& plan = t_copy_plans[index];
  const std::type_info& cls = typeid(original);
  if (plan.cls && *plan.cls != cls) return nullptr;
  if (!plan.cls) {
    s.from.Clear();
    original.Fields(s.from);
    plan.cls = &cls;
    plan.inside = true;
    const auto* start = static_cast<const char*>(begin);
    for (const Field& f : s.from.fields()) {
      const auto* at = static_cast<const char*>(f.ptr);
      if (at < start || at >= start + size) {
        plan.inside = false;
        plan.fields.clear();
        break;
      }
      Field offset = f;
      offset.ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(at - start));
      plan.fields.push_back(offset);
    }
  }
  return plan.inside ? &plan : nullptr;
}

#ifndef NDEBUG
/// Whether `fields`, the list an object at `begin` declares now, is the plan's.
bool MatchesPlan(const CopyPlan& plan, const FieldList& fields, const void* begin) {
  const auto& list = fields.fields();
  if (list.size() != plan.fields.size()) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto offset =
        static_cast<uintptr_t>(static_cast<const char*>(list[i].ptr) - static_cast<const char*>(begin));
    if (list[i].ops != plan.fields[i].ops || std::string_view(list[i].name) != plan.fields[i].name ||
        reinterpret_cast<uintptr_t>(plan.fields[i].ptr) != offset)
      return false;
  }
  return true;
}
#endif

/// Copies the field values of every component of `from`'s tree into the same component of `to`'s,
/// a tree of the same shape (its copy).
void CopyTreeFields(const GameObject& from, const GameObject& to, CopyScratch& s) {
  const auto& originals = from.components();
  const auto& copies = to.components();
  for (size_t i = 0; i < originals.size(); ++i) {
    const Component& original = *originals[i];
    Component& copy = *copies[i];
    // A copy of the same class has its fields where the original has them: the class's plan
    // copies them by offset. Other lists are built only when a field lies outside the object
    // (or the classes differ).
    const size_t size = original.type().size;
    if (size && typeid(original) == typeid(copy)) {
      const void* begin = dynamic_cast<const void*>(&original);
      if (const CopyPlan* plan = PlanFor(*originals[i], begin, size, s)) {
#ifndef NDEBUG
        s.from.Clear();
        originals[i]->Fields(s.from);
        assert(MatchesPlan(*plan, s.from, begin) && "a class declared different fields on another object");
#endif
        const auto* from_base = static_cast<const char*>(begin);
        auto* to_base = static_cast<char*>(dynamic_cast<void*>(&copy));
        for (const Field& f : plan->fields) {
          const auto offset = reinterpret_cast<uintptr_t>(f.ptr);
          Field at_original = f, at_copy = f;
          at_original.ptr = const_cast<char*>(from_base) + offset;
          at_copy.ptr = to_base + offset;
          f.ops->copy(at_copy, at_original, s.ctx);
        }
        continue;
      }
    }
    s.from.Clear();
    originals[i]->Fields(s.from);
    s.to.Clear();
    copy.Fields(s.to);
    CopyFields(s.to, s.from, s.ctx);
  }
  for (size_t i = 0; i < from.children().size(); ++i)
    CopyTreeFields(*from.children()[i], *to.children()[i], s);
}

}  // namespace

GameObject* World::CopyTree(GameObject& original, GameObject* parent, FieldCopyContext& ctx) {
  GameObject* copy = NewObject(original.name_, parent, false);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->active_self_ = original.active_self_;
  copy->transform_.position_ = original.transform_.position_;
  copy->transform_.rotation_ = original.transform_.rotation_;
  copy->transform_.scale_ = original.transform_.scale_;
  ctx.Add(&original, copy);
  copy->components_.reserve(original.components_.size());
  for (auto& c : original.components_) {
    std::unique_ptr<Component> made = c->type().create();
    made->owner_ = copy;
    made->type_ = &c->type();
    made->type_index_ = c->type_index_;
    if (Behaviour* b = made->AsBehaviour(); b && c->AsBehaviour()) b->enabled = c->AsBehaviour()->enabled;
    ctx.Add(c.get(), made.get());
    copy->components_.push_back(std::move(made));
  }
  copy->children_.reserve(original.children_.size());
  for (GameObject* child : original.children_) CopyTree(*child, copy, ctx);
  return copy;
}

GameObject* World::MakeCopy(GameObject& original) {
  // No copy starts inside another (fields and copies run no game code), but should one, it
  // takes buffers of its own.
  CopyScratch own;
  CopyScratch& s = t_copy_scratch.busy ? own : t_copy_scratch;
  s.busy = true;
  s.ctx.Clear();
  GameObject* copy = CopyTree(original, nullptr, s.ctx);
  // Field values after the whole tree exists, so that internal references can be remapped.
  s.ctx.Seal();
  CopyTreeFields(original, *copy, s);
  s.busy = false;
  return copy;
}

GameObject* World::Place(GameObject& original, GameObject* copy, GameObject* parent) {
  if (parent) {
    copy->parent_ = parent;
    parent->children_.push_back(copy);
    if (parent->template_) {
      ForTree(*copy, [](GameObject& o) { o.template_ = true; });
      return copy;
    }
  }
  EnterScene(*copy);
  if (original.template_ && on_spawn) on_spawn(*copy);
  return copy;
}

GameObject* World::Spawn(GameObject& original, GameObject* parent) {
  return Place(original, MakeCopy(original), parent);
}

GameObject* World::Spawn(GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  // Placed before it enters the scene, so that bodies are created where the copy appears.
  GameObject* copy = MakeCopy(original);
  if (parent) {
    copy->parent_ = parent;
    copy->transform_.set_position(position);
    copy->transform_.set_rotation(rotation);
    copy->parent_ = nullptr;
  } else {
    copy->transform_.set_local_position(position);
    copy->transform_.set_local_rotation(rotation);
  }
  return Place(original, copy, parent);
}

// ---- destruction ----

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->destroy_requested_) return;
  if (object->template_) {
    LogError("Destroy called on the template \"" + object->name_ + "\"; templates live for the whole run");
    return;
  }
  if (delay > 0) {
    // Only the earliest request matters; later ones (bullets ask every frame) are dropped.
    const double due = clock_.time + delay;
    if (due >= object->destroy_due_) return;
    object->destroy_due_ = due;
    auto t = std::make_unique<Timer>();
    t->kind = Timer::Kind::DestroyObject;
    t->target = object;
    t->due = due;
    t->frame = clock_.frame_count;
    timers_.push_back(std::move(t));
    return;
  }
  MarkDestroyed(*object);
  destroy_queue_.push_back(object);
}

void World::MarkDestroyed(GameObject& object) {
  ForTree(object, [&](GameObject& o) {
    if (o.destroy_requested_) return;
    o.destroy_requested_ = true;
    SetIndexed(o, false);
    // Engine components stop at once (a body stops touching); behaviours just go quiet.
    if (o.active_in_hierarchy_)
      for (auto& c : o.components_)
        if (!c->AsBehaviour()) c->OnActiveChanged(false);
  });
}

void World::DestroyNow(GameObject& object) {
  if (on_destroy && object.in_scene_) on_destroy(object);
  std::vector<GameObject*> tree;
  ForTree(object, [&](GameObject& o) { tree.push_back(&o); });
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (auto* b = c->AsBehaviour(); b && b->created_ && o->in_scene_) b->OnDestroyed();
  for (GameObject* o : tree) {
    for (auto it = o->components_.rbegin(); it != o->components_.rend(); ++it) {
      Component* c = it->get();
      if (!o->in_scene_) continue;
      c->OnDetach();
      RemoveFromType(*c);
      if (auto* b = c->AsBehaviour()) UnregisterHooks(*b);
    }
    SetIndexed(*o, false);
    if (o->in_scene_) UnindexName(*o, o->name_);
    GameObject* last = objects_.back();
    objects_[o->object_slot_] = last;
    last->object_slot_ = o->object_slot_;
    objects_.pop_back();
  }
  if (GameObject* p = object.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) delete *it;
}

void World::FlushDestroyed() {
  // Destruction callbacks may destroy more; keep going until nothing is left.
  while (!destroy_queue_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(destroy_queue_);
    std::vector<Handle<GameObject>> handles(batch.begin(), batch.end());
    for (auto& h : handles)
      if (GameObject* o = h.get()) DestroyNow(*o);
  }
}

void World::KeepOnLoad(GameObject* object) {
  if (object) object->root().keep_on_load_ = true;
}

// ---- timing ----

void World::ScheduleSequence(Sequence::CoHandle h) {
  h.promise().frame = clock_.frame_count;
  sequences_.push_back(h);
}

void World::StartSequence(Behaviour& owner, Sequence sequence) {
  Sequence::CoHandle h = sequence.Release();
  if (!h) return;
  if (h.done()) {
    h.destroy();
    return;
  }
  h.promise().owner = &owner;
  h.promise().owned = true;
  h.promise().epoch = owner.activation_epoch_;
}

void World::StopSequences(Behaviour& owner) {
  // The new epoch also ends the owner's sequences that are not in the list right now: the one
  // that is running (when it stops its own owner) and those due later in this timer pass.
  ++owner.activation_epoch_;
  Behaviour* target = &owner;
  std::erase_if(sequences_, [&](Sequence::CoHandle h) {
    if (!h.promise().owned || h.promise().owner.get() != target) return false;
    h.destroy();
    return true;
  });
}

void World::Invoke(Behaviour& owner, std::function<void()> fn, float delay) {
  auto t = std::make_unique<Timer>();
  t->kind = Timer::Kind::Call;
  t->owner = &owner;
  t->fn = std::move(fn);
  t->due = clock_.time + std::max(0.0f, delay);
  t->frame = clock_.frame_count;
  timers_.push_back(std::move(t));
}

void World::InvokeRepeating(Behaviour& owner, std::function<void()> fn, float delay, float rate) {
  auto t = std::make_unique<Timer>();
  t->kind = Timer::Kind::Repeat;
  t->owner = &owner;
  t->fn = std::move(fn);
  t->rate = rate;
  t->frame = clock_.frame_count - 1;  // a first call "at once" is due in this frame's timer pass
  if (delay <= 0) {
    Handle<Behaviour> alive = &owner;
    t->fn();
    if (!alive) return;
    t->due = clock_.time + rate;
    t->frame = clock_.frame_count;
  } else {
    t->due = clock_.time + delay;
  }
  timers_.push_back(std::move(t));
}

void World::CancelInvokes(Behaviour& owner) {
  // Marked, not erased: the timer pass may be running one of them (a call that cancels itself).
  Behaviour* target = &owner;
  for (auto& t : timers_)
    if (t->owner.get() == target) t->done = true;
}

// Sequences: those due, earliest first; each resumes at most once per frame. Those whose owner
// has gone, is going or was deactivated end now rather than when their wait runs out, so that
// short-lived objects leave no sequences behind.
void World::RunSequences() {
  const double now = clock_.time + 1e-9;
  const long frame = clock_.frame_count;
  auto ended = [](const Sequence::promise_type& p) {
    const Behaviour* owner = p.owner.get();
    return p.owned &&
           (!owner || owner->game_object().destroy_requested() || owner->activation_epoch_ != p.epoch);
  };
  std::vector<Sequence::CoHandle> due;
  std::erase_if(sequences_, [&](Sequence::CoHandle h) {
    if (ended(h.promise())) {
      h.destroy();
      return true;
    }
    if (h.promise().due > now || h.promise().frame >= frame) return false;
    due.push_back(h);
    return true;
  });
  std::stable_sort(due.begin(), due.end(), [](Sequence::CoHandle a, Sequence::CoHandle b) {
    return a.promise().due < b.promise().due;
  });
  for (Sequence::CoHandle h : due) {
    if (ended(h.promise())) {  // stopped by a sequence resumed before it in this pass
      h.destroy();
      continue;
    }
    h.resume();
    if (h.done()) h.destroy();
  }
}

// Delayed calls, repeating calls and delayed destruction. The due ones stay in the list while
// they run (calls may add timers or cancel later ones of this pass) and go at the end. Calls of
// owners that are gone or going, and destructions of objects already gone, are dropped now
// rather than when they fall due.
void World::RunTimers() {
  const double now = clock_.time + 1e-9;
  const long frame = clock_.frame_count;
  std::vector<Timer*> ready;
  for (auto& t : timers_) {
    if (t->done) continue;
    const bool dead = t->kind == Timer::Kind::DestroyObject
                          ? !t->target
                          : !t->owner || t->owner->game_object().destroy_requested();
    if (dead) {
      t->done = true;
      continue;
    }
    if (t->due <= now && t->frame < frame) ready.push_back(t.get());
  }
  std::stable_sort(ready.begin(), ready.end(), [](Timer* a, Timer* b) { return a->due < b->due; });
  for (Timer* t : ready) {
    if (t->done) continue;
    switch (t->kind) {
      case Timer::Kind::DestroyObject:
        t->done = true;
        Destroy(t->target.get());
        break;
      case Timer::Kind::Call:
        t->done = true;
        if (Behaviour* b = t->owner.get(); b && !b->game_object().destroy_requested()) t->fn();
        break;
      case Timer::Kind::Repeat:
        if (Behaviour* b = t->owner.get(); !b || b->game_object().destroy_requested()) {
          t->done = true;
          break;
        }
        t->fn();
        t->due += t->rate > 0 ? t->rate : 0;
        if (t->due <= now) t->due = now + 1e-6;  // never twice in one frame
        t->frame = frame;
        break;
    }
  }
  std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->done; });
}

// ---- the frame ----

void World::RunStarts() {
  std::vector<Handle<Behaviour>> pending;
  pending.swap(pending_start_);
  for (auto& h : pending) {
    Behaviour* b = h.get();
    if (!b || b->started_ || b->game_object().destroy_requested()) continue;
    if (!b->enabled || !b->game_object().active_in_hierarchy()) {
      pending_start_.push_back(h);  // starts when it is first enabled and active
      continue;
    }
    b->started_ = true;
    b->OnStart();
  }
}

void World::RunTicks(TickKind kind) {
  auto& list = ticks_[Index(kind)];
  const size_t n = list.size();  // behaviours added during the pass wait for their start step
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    Behaviour* b = list[i];
    if (!b->IsLive()) continue;
    switch (kind) {
      case TickKind::Frame:
        b->OnFrame();
        break;
      case TickKind::Physics:
        b->OnPhysics();
        break;
      case TickKind::Late:
        b->OnLateFrame();
        break;
    }
  }
}

void World::Frame(float real_delta) {
  World* outer = g_current;
  g_current = this;
  clock_.unscaled_delta = real_delta;
  clock_.unscaled_time += real_delta;
  const float accounted = std::min(real_delta, clock_.max_delta);
  const float scaled = accounted * clock_.time_scale;
  clock_.delta = scaled;
  clock_.time += scaled;
  ++clock_.frame_count;

  RunStarts();

  accumulator_ += scaled;
  while (clock_.fixed_delta > 0 && accumulator_ + 1e-7 >= clock_.fixed_delta) {
    accumulator_ -= clock_.fixed_delta;
    clock_.delta = clock_.fixed_delta;
    RunTicks(TickKind::Physics);
    for (auto& s : systems_) s->FixedStep(*this, clock_.fixed_delta);
  }
  clock_.delta = scaled;

  RunTicks(TickKind::Frame);
  RunSequences();
  RunTimers();
  RunTicks(TickKind::Late);
  for (auto& s : systems_) s->FrameUpdate(*this, scaled);
  for (auto& s : systems_) s->Draw(*this);

  FlushDestroyed();
  if (pending_scene_ >= 0) {
    const int index = pending_scene_;
    pending_scene_ = -1;
    LoadSceneNow(index);
  }
  g_current = outer;
}

void World::LoadScene(int build_index) { pending_scene_ = build_index; }

void World::UnloadScene() {
  for (auto& s : systems_) s->OnSceneUnload(*this);
  for (GameObject* root : Roots())
    if (!root->keep_on_load_) MarkDestroyed(*root), destroy_queue_.push_back(root);
  // Unload is not traced as individual destructions.
  auto trace = std::move(on_destroy);
  on_destroy = nullptr;
  FlushDestroyed();
  on_destroy = std::move(trace);
}

bool World::LoadSceneNow(int build_index) {
  if (!data_) {
    LogError("no data loader: cannot load scene " + std::to_string(build_index));
    return false;
  }
  UnloadScene();
  if (!data_->LoadScene(*this, build_index)) {
    scene_load_failed_ = true;
    return false;
  }
  scene_index_ = build_index;
  if (on_scene_loaded) on_scene_loaded(build_index);
  return true;
}

}  // namespace emberfall
