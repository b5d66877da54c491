/*
 * Moves authored values between JSON and C++ members through one table of load, dump and copy
 * functions per kind of field. Registering a member in a FieldList stores its address with the
 * table for its type, and LoadFields, DumpField and CopyFields then reach the member through that
 * table alone. Readers refuse a bad value by throwing FieldError, which LoadFields turns into a
 * message that starts with the field's name. Copied references pass through FieldCopyContext,
 * which has to be sealed before the first Remap because the lookup is a binary search.
 */
#include "platform/core/fields.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/data/field_io.h"
#include "platform/data/record.h"

namespace emberfall {
namespace {

using nlohmann::json;

// Does not return, so a reader may end with it on a path that has no value to give. A value longer
// than 40 bytes is cut to 37 plus three dots, which keeps a large list or object from flooding the
// message.
[[noreturn]] void Fail(const std::string& expected, const json& got) {
  std::string shown = got.dump();
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  throw FieldError("expected " + expected + ", got " + shown);
}

// Wider than the span of a float, so with this range the float limit in ReadFloatIn, or the int
// limits in ReadIntIn, are what decide.
constexpr Range kAnyNumber{-1e300, 1e300};

/// A range end as an author writes it: 1000 rather than 1e+03.
std::string Shown(double x) {
  char text[32];
  // A whole number below 1e15 has at most 15 digits and a sign, so it fits the buffer. Others take
  // the six significant digits of %g: 0.5 stays 0.5.
  std::snprintf(text, sizeof text, std::fabs(x) < 1e15 && x == std::floor(x) ? "%.0f" : "%g", x);
  return text;
}

// Both ends are allowed values. NaN would pass, since both comparisons are false for it, so
// callers have to rule it out first.
void CheckRange(double d, const Range& r, const json& v) {
  if (d < r.min || d > r.max) Fail("a number from " + Shown(r.min) + " to " + Shown(r.max), v);
}

float ReadFloatIn(const json& v, const Range& r) {
  if (!v.is_number()) Fail("a number", v);
  // As a double first: 1e39 would become infinity as a float.
  const double d = v.get<double>();
  // Negated so that NaN, which fails the comparison, is refused along with infinity.
  if (!(std::fabs(d) <= FLT_MAX)) Fail("a number a float can hold (at most 3.4e38 in size)", v);
  // Compared before narrowing: with a maximum of 1, the value 1.00000001 is refused here, although
  // it would round to exactly 1 as a float.
  CheckRange(d, r, v);
  return static_cast<float>(d);
}

float ReadFloat(const json& v) { return ReadFloatIn(v, kAnyNumber); }

// The value decides, not its spelling: 3 and 3.0 both give 3, while 3.5 and "3" reach the failure
// at the end. A whole number that fits an int but lies outside r gets the range message instead.
int ReadIntIn(const json& v, const Range& r) {
  // Checked as a double first: out of range, the conversion to int would wrap or be undefined.
  if (v.is_number()) {
    const double d = v.get<double>();
    if (d >= INT_MIN && d <= INT_MAX && d == std::floor(d)) {
      CheckRange(d, r, v);
      return static_cast<int>(d);
    }
  }
  Fail("a whole number", v);
}

int ReadInt(const json& v) { return ReadIntIn(v, kAnyNumber); }

std::string ReadString(const json& v) {
  if (!v.is_string()) Fail("a string", v);
  return v.get<std::string>();
}

// Components that are not given stay 0, so [1, 2] read with max_n 3 becomes (1, 2, 0). The range
// applies to each component by itself, not to the vector's length. max_n may not exceed 3, the
// number of components in out.
Vec3 ReadVec(const json& v, int min_n, int max_n, const Range& r = kAnyNumber) {
  if (!v.is_array() || static_cast<int>(v.size()) < min_n || static_cast<int>(v.size()) > max_n)
    Fail(max_n == 2 ? "[x, y]" : "[x, y] or [x, y, z]", v);
  Vec3 out(0);
  for (size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = ReadFloatIn(v[i], r);
  return out;
}

// With three channels alpha becomes 1, so the colour is opaque. Channels in the array form are not
// held to 0..1; they need only fit a float.
Color ReadColor(const json& v) {
  Color c;
  if (v.is_string()) {
    if (!ParseHexColor(v.get<std::string>(), c)) Fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", v);
    return c;
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    c = {ReadFloat(v[0]), ReadFloat(v[1]), ReadFloat(v[2]), v.size() == 4 ? ReadFloat(v[3]) : 1.0f};
    return c;
  }
  Fail("a colour \"#RRGGBB\" or [r, g, b, a]", v);
}

json DumpColor(Color c) { return HexColor(c); }

// Nothing checks the cast. It holds because each FieldList::Add overload stores the address of a T
// together with the table written for that same T, so a new overload must keep the two in step.
template <class T>
T& As(const Field& f) {
  return *static_cast<T*>(f.ptr);
}

// Reference values: null, {"ref": "path"} or {"template": "name"}.
Entity* ReadObjectRef(const json& v, FieldLoadContext& ctx) {
  if (v.is_null()) return nullptr;
  // Requiring exactly one key refuses a value that names both a ref and a template, rather than
  // letting one of them win silently.
  if (v.is_object() && v.size() == 1) {
    if (auto it = v.find("ref"); it != v.end() && it->is_string()) {
      GameObject* o = ctx.ResolveObject(it->get<std::string>());
      if (!o) throw FieldError("no object at \"" + it->get<std::string>() + "\"");
      return o;
    }
    if (auto it = v.find("template"); it != v.end() && it->is_string())
      return ctx.ResolveTemplate(it->get<std::string>());
  }
  Fail("null, {\"ref\": PATH} or {\"template\": NAME}", v);
}

// The root decides the form, so a child of a template is written with the template's name and the
// child's own path, not as a scene reference.
json DumpObject(const GameObject* o) {
  if (!o) return nullptr;
  if (o->root().is_template()) return json{{"template", o->root().name()}, {"path", o->Path()}};
  return json{{"ref", o->Path()}};
}

// ---- the ops table ----

#define SIMPLE_OPS(NAME, TYPE, LOAD, DUMP)                                                    \
  const FieldOps NAME = {                                                                     \
      #TYPE, [](const Field& f, const json& v, FieldLoadContext&) { As<TYPE>(f) = LOAD(v); }, \
      [](const Field& f) -> json { return DUMP(As<TYPE>(f)); },                               \
      [](const Field& to, const Field& from, const FieldCopyContext&) { As<TYPE>(to) = As<TYPE>(from); }};

bool ReadBool(const json& v) {
  if (!v.is_boolean()) Fail("true or false", v);
  return v.get<bool>();
}
// Serves the types that json converts by itself; the auto parameter lets one function do for bool,
// int, float and string.
json Same(const auto& v) { return v; }
// ReadVec insists on two elements here, so the dropped z is the 0 it started with and never a
// value the author wrote.
Vec2 ReadVec2In(const json& v, const Range& r) {
  Vec3 p = ReadVec(v, 2, 2, r);
  return {p.x, p.y};
}
Vec3 ReadVec3In(const json& v, const Range& r) { return ReadVec(v, 2, 3, r); }
json DumpVec2(Vec2 v) { return json::array({v.x, v.y}); }
json DumpVec3(Vec3 v) { return json::array({v.x, v.y, v.z}); }
// The order is enforced because Gradient::Evaluate stops at the first key not before t. Equal
// times are accepted and make a hard step: with red and then blue at 0.5, the colour reaches red
// at 0.5 and continues from blue just after it.
Gradient ReadGradient(const json& v) {
  if (!v.is_array()) Fail("a list of [time, colour] keys", v);
  Gradient g;
  float last = -1;
  for (const json& key : v) {
    if (!key.is_array() || key.size() != 2) Fail("a [time, colour] key", key);
    const float t = ReadFloat(key[0]);
    if (t < last) throw FieldError("gradient keys must be in time order");
    last = t;
    g.keys.emplace_back(t, ReadColor(key[1]));
  }
  return g;
}
json DumpGradient(const Gradient& g) {
  json out = json::array();
  for (auto& [t, c] : g.keys) out.push_back(json::array({t, HexColor(c)}));
  return out;
}
// Null and an empty string both give the empty sprite, and DumpSprite writes null for either.
Sprite ReadSprite(const json& v) {
  if (v.is_null()) return {};
  return {ReadString(v)};
}
AudioClip ReadClip(const json& v) {
  if (v.is_null()) return {};
  return {ReadString(v)};
}
json DumpSprite(const Sprite& s) { return s.name.empty() ? json(nullptr) : json(s.name); }
json DumpClip(const AudioClip& s) { return s.name.empty() ? json(nullptr) : json(s.name); }
// Read is a template argument so that each instance is a function of the json alone, the shape
// SIMPLE_OPS calls. The list is built aside: if an element is refused, the exception leaves before
// the field is assigned, and the field keeps its old list.
template <class T, T (*Read)(const json&)>
std::vector<T> ReadList(const json& v) {
  if (!v.is_array()) Fail("a list", v);
  std::vector<T> out;
  out.reserve(v.size());
  for (const json& e : v) out.push_back(Read(e));
  return out;
}
// ReadList has no way to pass a range to its element reader, hence this separate loop. The range
// limits each element, and an empty list passes.
std::vector<float> ReadFloatListIn(const json& v, const Range& r) {
  if (!v.is_array()) Fail("a list", v);
  std::vector<float> out;
  out.reserve(v.size());
  for (const json& e : v) out.push_back(ReadFloatIn(e, r));
  return out;
}
std::vector<Vec2> ReadVec2ListIn(const json& v, const Range& r) {
  if (!v.is_array()) Fail("a list", v);
  std::vector<Vec2> out;
  out.reserve(v.size());
  for (const json& e : v) out.push_back(ReadVec2In(e, r));
  return out;
}
template <class T, json (*Dump)(const T&)>
json DumpList(const std::vector<T>& list) {
  json out = json::array();
  for (const T& e : list) out.push_back(Dump(e));
  return out;
}
// DumpList takes a function of const T&, so these adapt the types whose dump takes its argument by
// value or needs no function at all.
json DumpVec2Ref(const Vec2& v) { return DumpVec2(v); }
json DumpIntRef(const int& v) { return v; }
json DumpFloatRef(const float& v) { return v; }
json DumpStringRef(const std::string& v) { return v; }

// Numbers read within the field's declared range.
#define RANGED_OPS(NAME, TYPE, LOAD, DUMP)                                                             \
  const FieldOps NAME = {                                                                              \
      #TYPE, [](const Field& f, const json& v, FieldLoadContext&) { As<TYPE>(f) = LOAD(v, f.range); }, \
      [](const Field& f) -> json { return DUMP(As<TYPE>(f)); },                                        \
      [](const Field& to, const Field& from, const FieldCopyContext&) { As<TYPE>(to) = As<TYPE>(from); }};

// The address of each table also identifies its kind: FieldList stores the pointer, and SpritesOf
// compares it to recognise sprite fields.
SIMPLE_OPS(kBool, bool, ReadBool, Same)
RANGED_OPS(kInt, int, ReadIntIn, Same)
RANGED_OPS(kFloat, float, ReadFloatIn, Same)
SIMPLE_OPS(kString, std::string, ReadString, Same)
RANGED_OPS(kVec2, Vec2, ReadVec2In, DumpVec2)
RANGED_OPS(kVec3, Vec3, ReadVec3In, DumpVec3)
SIMPLE_OPS(kColor, Color, ReadColor, DumpColor)
SIMPLE_OPS(kGradient, Gradient, ReadGradient, DumpGradient)
// Asset names must name an asset of the data being loaded.
const FieldOps kSprite = {
    "Sprite",
    [](const Field& f, const json& v, FieldLoadContext& ctx) {
      Sprite sprite = ReadSprite(v);
      // Checked before the assignment, so that a refusal by exception leaves the field as it was.
      // An empty name means no sprite and needs no asset.
      if (sprite) ctx.RequireAsset(AssetKind::Sprite, sprite.name);
      As<Sprite>(f) = std::move(sprite);
    },
    [](const Field& f) -> json { return DumpSprite(As<Sprite>(f)); },
    [](const Field& to, const Field& from, const FieldCopyContext&) { As<Sprite>(to) = As<Sprite>(from); }};
const FieldOps kClip = {"AudioClip",
                        [](const Field& f, const json& v, FieldLoadContext& ctx) {
                          AudioClip clip = ReadClip(v);
                          if (clip) ctx.RequireAsset(AssetKind::Sound, clip.name);
                          As<AudioClip>(f) = std::move(clip);
                        },
                        [](const Field& f) -> json { return DumpClip(As<AudioClip>(f)); },
                        [](const Field& to, const Field& from, const FieldCopyContext&) {
                          As<AudioClip>(to) = As<AudioClip>(from);
                        }};
using IntList = std::vector<int>;
using FloatList = std::vector<float>;
using StringList = std::vector<std::string>;
using SpriteList = std::vector<Sprite>;
using Vec2List = std::vector<Vec2>;
constexpr auto ReadIntList = ReadList<int, ReadInt>;
constexpr auto ReadStringList = ReadList<std::string, ReadString>;
constexpr auto ReadSpriteList = ReadList<Sprite, ReadSprite>;
constexpr auto DumpIntList = DumpList<int, DumpIntRef>;
constexpr auto DumpFloatList = DumpList<float, DumpFloatRef>;
constexpr auto DumpStringList = DumpList<std::string, DumpStringRef>;
constexpr auto DumpSpriteList = DumpList<Sprite, DumpSprite>;
constexpr auto DumpVec2List = DumpList<Vec2, DumpVec2Ref>;
SIMPLE_OPS(kIntList, IntList, ReadIntList, DumpIntList)
RANGED_OPS(kFloatList, FloatList, ReadFloatListIn, DumpFloatList)
SIMPLE_OPS(kStringList, StringList, ReadStringList, DumpStringList)
const FieldOps kSpriteList = {"SpriteList",
                              [](const Field& f, const json& v, FieldLoadContext& ctx) {
                                SpriteList list = ReadSpriteList(v);
                                // Empty entries are skipped by the check but stay in the list, so
                                // positions match the authored ones.
                                for (const Sprite& sprite : list)
                                  if (sprite) ctx.RequireAsset(AssetKind::Sprite, sprite.name);
                                As<SpriteList>(f) = std::move(list);
                              },
                              [](const Field& f) -> json { return DumpSpriteList(As<SpriteList>(f)); },
                              [](const Field& to, const Field& from, const FieldCopyContext&) {
                                As<SpriteList>(to) = As<SpriteList>(from);
                              }};
RANGED_OPS(kVec2List, Vec2List, ReadVec2ListIn, DumpVec2List)
#undef SIMPLE_OPS
#undef RANGED_OPS

using ObjectHandle = Handle<GameObject>;
using ObjectList = std::vector<Handle<GameObject>>;

const FieldOps kObject = {"object",
                          [](const Field& f, const json& v, FieldLoadContext& ctx) {
                            // The downcast relies on ReadObjectRef giving nothing but game objects
                            // or null.
                            As<ObjectHandle>(f) = static_cast<GameObject*>(ReadObjectRef(v, ctx));
                          },
                          [](const Field& f) -> json { return DumpObject(As<ObjectHandle>(f).get()); },
                          [](const Field& to, const Field& from, const FieldCopyContext& ctx) {
                            // A target listed in ctx is replaced by its counterpart; other targets
                            // are kept. The pointer passes through void*, so the pairs must hold
                            // the address of the GameObject itself, not of a base that could sit
                            // at another offset.
                            As<ObjectHandle>(to) =
                                static_cast<GameObject*>(ctx.Remap(As<ObjectHandle>(from).get()));
                          }};

const FieldOps kObjectList = {"object list",
                              [](const Field& f, const json& v, FieldLoadContext& ctx) {
                                if (!v.is_array()) Fail("a list of references", v);
                                ObjectList out;
                                for (const json& e : v)
                                  out.emplace_back(static_cast<GameObject*>(ReadObjectRef(e, ctx)));
                                As<ObjectList>(f) = std::move(out);
                              },
                              [](const Field& f) -> json {
                                json out = json::array();
                                for (auto& h : As<ObjectList>(f)) out.push_back(DumpObject(h.get()));
                                return out;
                              },
                              [](const Field& to, const Field& from, const FieldCopyContext& ctx) {
                                // Length and order are preserved, and null entries stay null
                                // because Remap returns null unchanged.
                                ObjectList out;
                                for (auto& h : As<ObjectList>(from))
                                  out.emplace_back(static_cast<GameObject*>(ctx.Remap(h.get())));
                                As<ObjectList>(to) = std::move(out);
                              }};

// Component references: the value names an object; the field takes its component of the
// declared type.
Component* ReadComponentRef(const Field& f, const json& v, FieldLoadContext& ctx) {
  auto* o = static_cast<GameObject*>(ReadObjectRef(v, ctx));
  if (!o) return nullptr;
  // The cast gives null for a component of another type. If several fit, the first in the object's
  // component order is taken.
  for (auto& c : o->components())
    if (f.ref->cast(c.get())) return static_cast<Component*>(f.ref->cast(c.get()));
  throw FieldError("\"" + o->Path() + "\" has no component of the type this field needs");
}

// Lists of references have kinds that start with "list".
bool IsListKind(const Field& f) { return std::strncmp(f.ops->kind, "list", 4) == 0; }

// Serves all four kinds of reference: record chooses between record names and object references,
// and the kind's text between one value and a list. Only f.ref knows the member's real type, so
// values travel as void* and are stored through its set function.
void LoadRefList(const Field& f, const json& v, FieldLoadContext& ctx, bool record) {
  auto read_one = [&](const json& e) -> void* {
    if (!record) return ReadComponentRef(f, e, ctx);
    if (e.is_null()) return nullptr;
    Record* r = ctx.ResolveRecord(ReadString(e));
    void* typed = f.ref->cast(r);
    if (!typed) throw FieldError("the record \"" + r->name() + "\" is not of the type this field needs");
    return typed;
  };
  if (IsListKind(f)) {
    if (!v.is_array()) Fail("a list", v);
    // The list is resized in place before the entries are read, so a bad entry leaves it at the
    // new length with just the entries before it set.
    f.ref->resize(f.ptr, v.size());
    for (size_t i = 0; i < v.size(); ++i) f.ref->set(f.ptr, i, read_one(v[i]));
  } else {
    f.ref->set(f.ptr, 0, read_one(v));
  }
}

json DumpRefs(const Field& f, bool record) {
  auto dump_one = [&](size_t i) -> json {
    // The void* is cast straight to Record or Component below, so get has to return the address of
    // that base and not of the derived object.
    void* p = f.ref->get(f.ptr, i);
    if (!p) return nullptr;
    if (record) return static_cast<Record*>(p)->name();
    return DumpObject(&static_cast<Component*>(p)->game_object());
  };
  if (!IsListKind(f)) return dump_one(0);
  json out = json::array();
  for (size_t i = 0; i < f.ref->size(f.ptr); ++i) out.push_back(dump_one(i));
  return out;
}

// A single reference takes the same loop as a list, so its access functions must report a size of
// 1 for it to be copied. Records take the same Remap call too, and stay shared unless ctx lists
// them.
void CopyRefs(const Field& to, const Field& from, const FieldCopyContext& ctx) {
  const size_t n = from.ref->size(from.ptr);
  to.ref->resize(to.ptr, n);
  for (size_t i = 0; i < n; ++i) to.ref->set(to.ptr, i, ctx.Remap(from.ref->get(from.ptr, i)));
}

const FieldOps kComponentRef = {
    "component", [](const Field& f, const json& v, FieldLoadContext& c) { LoadRefList(f, v, c, false); },
    [](const Field& f) { return DumpRefs(f, false); }, CopyRefs};
// The kind's text matters here: IsListKind tests its first four letters, so a name not starting
// with "list" would make the value load as a single reference.
const FieldOps kComponentList = {
    "list of components",
    [](const Field& f, const json& v, FieldLoadContext& c) { LoadRefList(f, v, c, false); },
    [](const Field& f) { return DumpRefs(f, false); }, CopyRefs};
const FieldOps kRecordRef = {
    "record", [](const Field& f, const json& v, FieldLoadContext& c) { LoadRefList(f, v, c, true); },
    [](const Field& f) { return DumpRefs(f, true); }, CopyRefs};
const FieldOps kRecordList = {
    "list of records", [](const Field& f, const json& v, FieldLoadContext& c) { LoadRefList(f, v, c, true); },
    [](const Field& f) { return DumpRefs(f, true); }, CopyRefs};

// Choices: one of the declared names.
const FieldOps kChoice = {"choice",
                          [](const Field& f, const json& v, FieldLoadContext&) {
                            const ChoiceAccess& c = *f.choice;
                            // Names must match exactly, including case. What is stored is the
                            // position of the name, so the order of the names is part of the
                            // mapping to values.
                            if (v.is_string())
                              for (int i = 0; i < c.count; ++i)
                                if (v.get<std::string>() == c.names[i]) return c.set(f.ptr, i);
                            // For the names Red and Blue this builds: one of "Red", "Blue".
                            std::string expected = "one of";
                            for (int i = 0; i < c.count; ++i)
                              expected += std::string(i ? ", \"" : " \"") + c.names[i] + "\"";
                            Fail(expected, v);
                          },
                          [](const Field& f) -> json {
                            const int i = f.choice->get(f.ptr);
                            // A stored value without a name is written as its number, which also
                            // avoids reading past the end of the names.
                            return i >= 0 && i < f.choice->count ? json(f.choice->names[i]) : json(i);
                          },
                          [](const Field& to, const Field& from, const FieldCopyContext&) {
                            to.choice->set(to.ptr, from.choice->get(from.ptr));
                          }};

// Struct lists: a JSON list of objects, each with the struct's own fields.
const FieldOps kStructList = {"struct list",
                              [](const Field& f, const json& v, FieldLoadContext& ctx) {
                                if (!v.is_array()) Fail("a list of objects", v);
                                // Sized once before any visit, because inner holds addresses
                                // inside the elements and a later resize could move them.
                                f.list->resize(f.ptr, v.size());
                                FieldList inner;
                                for (size_t i = 0; i < v.size(); ++i) {
                                  if (!v[i].is_object()) Fail("an object", v[i]);
                                  inner.Clear();
                                  f.list->visit(f.ptr, i, inner);
                                  std::string error;
                                  // The inner message already names the inner field, and the outer
                                  // LoadFields adds the name of the list. A fraction in the third
                                  // entry could read: waves: entry 2, count: expected a whole
                                  // number, got 1.5. Entries count from 0.
                                  if (!LoadFields(inner, v[i], ctx, &error))
                                    throw FieldError("entry " + std::to_string(i) + ", " + error);
                                }
                              },
                              [](const Field& f) -> json {
                                json out = json::array();
                                FieldList inner;
                                for (size_t i = 0; i < f.list->size(f.ptr); ++i) {
                                  inner.Clear();
                                  f.list->visit(f.ptr, i, inner);
                                  json entry = json::object();
                                  // Going through DumpField lets an entry hold any kind of field,
                                  // including another struct list.
                                  for (const Field& g : inner.fields()) entry[g.name] = DumpField(g);
                                  out.push_back(std::move(entry));
                                }
                                return out;
                              },
                              [](const Field& to, const Field& from, const FieldCopyContext& ctx) {
                                const size_t n = from.list->size(from.ptr);
                                // The target needs its final length first, since visit takes the
                                // addresses of its elements. Both visits run the same declaration,
                                // which gives CopyFields the matching order it depends on.
                                to.list->resize(to.ptr, n);
                                FieldList a, b;
                                for (size_t i = 0; i < n; ++i) {
                                  a.Clear();
                                  b.Clear();
                                  to.list->visit(to.ptr, i, a);
                                  from.list->visit(from.ptr, i, b);
                                  CopyFields(a, b, ctx);
                                }
                              }};

}  // namespace

// Overload resolution picks the table, which is what makes the unchecked cast in As valid. The
// field keeps the address of v, so the list is usable only while the declaring object stays where
// it is.
void FieldList::Add(const char* n, bool& v) { fields_.push_back({n, &kBool, &v}); }
void FieldList::Add(const char* n, int& v) { fields_.push_back({n, &kInt, &v}); }
void FieldList::Add(const char* n, int& v, Range r) {
  // The three nulls are the accessors for references, struct lists and choices, which a plain
  // value lacks; they are spelled out to reach the range behind them.
  fields_.push_back({n, &kInt, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, float& v) { fields_.push_back({n, &kFloat, &v}); }
void FieldList::Add(const char* n, float& v, Range r) {
  fields_.push_back({n, &kFloat, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, std::string& v) { fields_.push_back({n, &kString, &v}); }
void FieldList::Add(const char* n, Vec2& v) { fields_.push_back({n, &kVec2, &v}); }
void FieldList::Add(const char* n, Vec2& v, Range r) {
  fields_.push_back({n, &kVec2, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, Vec3& v) { fields_.push_back({n, &kVec3, &v}); }
void FieldList::Add(const char* n, Vec3& v, Range r) {
  fields_.push_back({n, &kVec3, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, Color& v) { fields_.push_back({n, &kColor, &v}); }
void FieldList::Add(const char* n, Gradient& v) { fields_.push_back({n, &kGradient, &v}); }
void FieldList::Add(const char* n, Sprite& v) { fields_.push_back({n, &kSprite, &v}); }
void FieldList::Add(const char* n, AudioClip& v) { fields_.push_back({n, &kClip, &v}); }
void FieldList::Add(const char* n, std::vector<int>& v) { fields_.push_back({n, &kIntList, &v}); }
void FieldList::Add(const char* n, std::vector<float>& v) { fields_.push_back({n, &kFloatList, &v}); }
void FieldList::Add(const char* n, std::vector<float>& v, Range r) {
  fields_.push_back({n, &kFloatList, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, std::vector<std::string>& v) { fields_.push_back({n, &kStringList, &v}); }
void FieldList::Add(const char* n, std::vector<Sprite>& v) { fields_.push_back({n, &kSpriteList, &v}); }

// Other kinds give an empty result, and so does a struct list whose entries hold sprites. The
// pointers lead into the field's own storage, so changing a sprite list can leave them dangling.
// Empty sprites are included.
std::vector<const Sprite*> FieldList::SpritesOf(const Field& field) {
  std::vector<const Sprite*> out;
  if (field.ops == &kSprite) out.push_back(static_cast<const Sprite*>(field.ptr));
  if (field.ops == &kSpriteList)
    for (const Sprite& s : *static_cast<const std::vector<Sprite>*>(field.ptr)) out.push_back(&s);
  return out;
}
void FieldList::Add(const char* n, std::vector<Vec2>& v) { fields_.push_back({n, &kVec2List, &v}); }
void FieldList::Add(const char* n, std::vector<Vec2>& v, Range r) {
  fields_.push_back({n, &kVec2List, &v, nullptr, nullptr, nullptr, r});
}
void FieldList::Add(const char* n, Handle<GameObject>& v) { fields_.push_back({n, &kObject, &v}); }
void FieldList::Add(const char* n, std::vector<Handle<GameObject>>& v) {
  fields_.push_back({n, &kObjectList, &v});
}

// The chosen table reaches the member only through access, so access must fit both flags. The
// pointer is stored, not the functions behind it, and must outlive the list.
void FieldList::AddRef(const char* n, void* field, const RefAccess* access, bool list, bool record) {
  const FieldOps* ops =
      record ? (list ? &kRecordList : &kRecordRef) : (list ? &kComponentList : &kComponentRef);
  fields_.push_back({n, ops, field, access});
}

void FieldList::AddStructList(const char* n, void* list, const StructListAccess* access) {
  fields_.push_back({n, &kStructList, list, nullptr, access});
}

void FieldList::AddChoiceField(const char* n, void* field, const ChoiceAccess* access) {
  fields_.push_back({n, &kChoice, field, nullptr, nullptr, access});
}

// If two fields share a name, the first one declared is found. The result points into the list, so
// a later Add or Clear may invalidate it.
const Field* FieldList::Find(std::string_view name) const {
  for (const Field& f : fields_)
    if (name == f.name) return &f;
  return nullptr;
}

// Only keys present in values are applied; a declared field without a key keeps its value. Loading
// stops at the first failure with the earlier fields already written. nlohmann::json iterates an
// object's keys in sorted order, so the first error is not necessarily the first in the text.
bool LoadFields(const FieldList& fields, const json& values, FieldLoadContext& ctx, std::string* error,
                std::string_view skip) {
  for (auto& [key, value] : values.items()) {
    // Tested before the lookup, so the skipped key need not be a declared field.
    if (!skip.empty() && key == skip) continue;
    const Field* f = fields.Find(key);
    try {
      // Thrown inside the try so that an unknown key gets the same "name: problem" form as a bad
      // value.
      if (!f) throw FieldError("unknown field");
      f->ops->load(*f, value, ctx);
    } catch (const FieldError& e) {
      if (error) *error = key + ": " + e.what();
      return false;
    }
  }
  return true;
}

json DumpField(const Field& field) { return field.ops->dump(field); }

// Call it after the last pair is added. An original listed twice would leave it open which copy
// Remap finds, since std::sort does not keep equal elements in order.
void FieldCopyContext::Seal() {
  // std::less: a total order over pointers to unrelated objects.
  std::sort(pairs_.begin(), pairs_.end(),
            [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); });
}

void* FieldCopyContext::Remap(void* p) const {
  if (!p) return p;
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), p, [](const auto& pair, const void* key) {
    return std::less<const void*>()(pair.first, key);
  });
  // lower_bound stops at the first address not below p, which may belong to another object, hence
  // the equality test. An unlisted pointer comes back unchanged, so references to things outside
  // the copied set keep their target.
  return it != pairs_.end() && it->first == p ? it->second : p;
}

// Fields are paired by position, not by name, and each copy function treats both addresses as its
// own type. Both lists must therefore come from the same declaration; the double bound only
// prevents running past the shorter one.
void CopyFields(const FieldList& to, const FieldList& from, const FieldCopyContext& ctx) {
  const auto& a = to.fields();
  const auto& b = from.fields();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i].ops->copy(a[i], b[i], ctx);
}

// Needs just one field list, because each destination is found by offset: with the original at
// address 1000, a field at 1024 is copied to copy + 24. The copy must therefore have the same type
// and layout as the original.
bool CopyFieldsAt(const FieldList& from, const void* original, void* copy, size_t size,
                  const FieldCopyContext& ctx) {
  const auto* begin = static_cast<const char*>(original);
  for (const Field& f : from.fields()) {
    const auto* at = static_cast<const char*>(f.ptr);
    // A field outside the original's own bytes, such as one in separately allocated memory, has no
    // offset to reuse. Checking them all before the first copy means that false leaves the copy
    // untouched.
    if (at < begin || at >= begin + size) return false;
  }
  for (const Field& f : from.fields()) {
    // Keeps the table, accessors and range of the source field, so only the address has to change.
    Field to = f;
    to.ptr = static_cast<char*>(copy) + (static_cast<const char*>(f.ptr) - begin);
    f.ops->copy(to, f, ctx);
  }
  return true;
}

}  // namespace emberfall
