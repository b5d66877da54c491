#pragma once
// Authored fields. Every component and record declares its authored fields once, in a `Fields`
// override that lists them by their authored names; that one list serves the data loader, the
// copying of templates and the state dump.
//
//   void Fields(FieldList& f) override {
//     f.Add("speed", speed);
//     f.Add("joystick", joystick);   // Handle<Joystick>: another object's component
//   }

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class Component;
class GameObject;
class Record;
struct FieldOps;

/// Type-erased access to a reference field (one handle or a list of them) of a concrete type:
/// component handles and record pointers. `cast` checks (and finds) a target of the right type.
struct RefAccess {
  size_t (*size)(void* field);
  void (*resize)(void* field, size_t n);
  void* (*get)(void* field, size_t i);
  void (*set)(void* field, size_t i, void* target);
  void* (*cast)(void* candidate);
};

/// Type-erased access to a std::vector of field structs.
struct StructListAccess {
  size_t (*size)(void* list);
  void (*resize)(void* list, size_t n);
  void (*visit)(void* list, size_t i, class FieldList& out);
};

/// Type-erased access to a choice field: an enum whose values count from 0, authored by name.
struct ChoiceAccess {
  int (*get)(void* field);
  void (*set)(void* field, int value);
  const char* const* names;
  int count;
};

/// The authored values a number field may take, both ends included: `f.Add("speed", speed,
/// kSpeedRange)`. A value outside is a load error naming the field. Every float field, ranged or
/// not, refuses a number a float cannot hold (beyond about 3.4e38 in size).
struct Range {
  double min;
  double max;
};

/// Ranges by what a number means, so that fields of one meaning share one.
/// Positions in world units: Box2D's float arithmetic breaks down far beyond this.
inline constexpr Range kCoordinateRange{-100000, 100000};
/// Lengths, radii and ranges in world units.
inline constexpr Range kDistanceRange{0, 10000};
/// Speeds in world units per second, and the impulses and forces that give them.
inline constexpr Range kSpeedRange{0, 10000};
/// Durations, intervals and times of the game clock, in seconds (a year at most).
inline constexpr Range kSecondsRange{0, 31536000};
/// Hit points, damage and healing.
inline constexpr Range kHealthRange{0, 1e9};
/// Scale factors (negative ones mirror).
inline constexpr Range kScaleRange{-1000, 1000};
/// Fractions, volumes, alpha values.
inline constexpr Range kUnitRange{0, 1};
/// How many of something.
inline constexpr Range kCountRange{0, 1000000};
/// How often something happens, per second (fire rates, emission rates, frequencies).
inline constexpr Range kRateRange{0, 10000};
/// Playback speed factors of a sound.
inline constexpr Range kPitchRange{0.1, 3};

/// One declared field: its authored name, how to read, write and copy it, and where it lives.
struct Field {
  const char* name;
  const FieldOps* ops;
  void* ptr;
  const RefAccess* ref = nullptr;
  const StructListAccess* list = nullptr;
  const ChoiceAccess* choice = nullptr;
  /// The values a number (or each number of a vector) may take; any, when not declared.
  Range range{-1e300, 1e300};
};

class FieldList {
 public:
  void Add(const char* name, bool& v);
  void Add(const char* name, int& v);
  void Add(const char* name, int& v, Range range);
  void Add(const char* name, float& v);
  void Add(const char* name, float& v, Range range);
  void Add(const char* name, std::string& v);
  void Add(const char* name, Vec2& v);
  void Add(const char* name, Vec2& v, Range range);
  void Add(const char* name, Vec3& v);
  void Add(const char* name, Vec3& v, Range range);
  void Add(const char* name, Color& v);
  void Add(const char* name, Gradient& v);
  void Add(const char* name, Sprite& v);
  void Add(const char* name, AudioClip& v);
  void Add(const char* name, std::vector<int>& v);
  void Add(const char* name, std::vector<float>& v);
  void Add(const char* name, std::vector<float>& v, Range range);
  void Add(const char* name, std::vector<std::string>& v);
  void Add(const char* name, std::vector<Sprite>& v);
  void Add(const char* name, std::vector<Vec2>& v);
  void Add(const char* name, std::vector<Vec2>& v, Range range);
  void Add(const char* name, Handle<GameObject>& v);
  void Add(const char* name, std::vector<Handle<GameObject>>& v);

  /// A reference to a component of type T on some object.
  template <class T>
  void Add(const char* name, Handle<T>& v) {
    static const RefAccess access = {
        [](void*) -> size_t { return 1; }, [](void*, size_t) {},
        [](void* f, size_t) -> void* { return static_cast<Handle<T>*>(f)->get(); },
        [](void* f, size_t, void* t) { *static_cast<Handle<T>*>(f) = static_cast<T*>(t); },
        [](void* c) -> void* { return dynamic_cast<T*>(static_cast<Component*>(c)); }};
    AddRef(name, &v, &access, false, false);
  }
  template <class T>
  void Add(const char* name, std::vector<Handle<T>>& v) {
    static const RefAccess access = {
        [](void* f) { return static_cast<std::vector<Handle<T>>*>(f)->size(); },
        [](void* f, size_t n) { static_cast<std::vector<Handle<T>>*>(f)->resize(n); },
        [](void* f, size_t i) -> void* { return (*static_cast<std::vector<Handle<T>>*>(f))[i].get(); },
        [](void* f, size_t i, void* t) {
          (*static_cast<std::vector<Handle<T>>*>(f))[i] = static_cast<T*>(t);
        },
        [](void* c) -> void* { return dynamic_cast<T*>(static_cast<Component*>(c)); }};
    AddRef(name, &v, &access, true, false);
  }
  /// A shared asset record of type T (T derives from Record), or none.
  template <class T>
  void Add(const char* name, T*& v) {
    static const RefAccess access = {
        [](void*) -> size_t { return 1; }, [](void*, size_t) {},
        [](void* f, size_t) -> void* { return *static_cast<T**>(f); },
        [](void* f, size_t, void* t) { *static_cast<T**>(f) = static_cast<T*>(t); },
        [](void* r) -> void* { return dynamic_cast<T*>(static_cast<Record*>(r)); }};
    AddRef(name, &v, &access, false, true);
  }
  /// An enum authored as one of `names`, the name of value i being names[i]:
  /// `f.AddChoice("bodyType", type_, kBodyTypeNames)` reads "bodyType": "static".
  template <class E, size_t N>
  void AddChoice(const char* name, E& v, const char* const (&names)[N]) {
    static const ChoiceAccess access = {[](void* f) { return static_cast<int>(*static_cast<E*>(f)); },
                                        [](void* f, int i) { *static_cast<E*>(f) = static_cast<E>(i); },
                                        names, static_cast<int>(N)};
    AddChoiceField(name, &v, &access);
  }
  /// A list of plain structs that declare `void Fields(FieldList&)` themselves.
  template <class S>
  void AddStructs(const char* name, std::vector<S>& v) {
    static const StructListAccess access = {
        [](void* l) { return static_cast<std::vector<S>*>(l)->size(); },
        [](void* l, size_t n) { static_cast<std::vector<S>*>(l)->resize(n); },
        [](void* l, size_t i, FieldList& out) { (*static_cast<std::vector<S>*>(l))[i].Fields(out); }};
    AddStructList(name, &v, &access);
  }

  const std::vector<Field>& fields() const { return fields_; }
  /// The sprites a field holds: one for a sprite, its items for a list of sprites, none for a
  /// field of another kind.
  static std::vector<const Sprite*> SpritesOf(const Field& field);
  /// The field of that authored name, or nullptr.
  const Field* Find(std::string_view name) const;
  void Clear() { fields_.clear(); }

 private:
  void AddRef(const char* name, void* field, const RefAccess* access, bool list, bool record);
  void AddStructList(const char* name, void* list, const StructListAccess* access);
  void AddChoiceField(const char* name, void* field, const ChoiceAccess* access);

  std::vector<Field> fields_;
};

}  // namespace emberfall
