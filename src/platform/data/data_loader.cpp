/*
 * Turns JSON data files into scenes, templates and records, and reports a bad file as one line of
 * error text. Scene and template loads go in phases through a Session: objects are built staged
 * while their field values are queued, the values are assigned once all the objects exist, and
 * then the session commits. After that a scene's roots enter the world, while a template stays
 * staged. An exception before the commit unwinds through the session, which discards what it
 * built. Field values can name templates and records, so loads nest; one shared stack of names in
 * progress stops cycles, and finished results are cached.
 */
#include "platform/data/data_loader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/field_io.h"
#include "platform/data/record.h"
#include "platform/io/json_file.h"
#include "platform/io/read_file.h"

namespace emberfall {

using nlohmann::json;

namespace {

/// Variants of variants, up to this many files (also what ends a loop of bases).
constexpr size_t kMaxVariantDepth = 8;
/// Objects nested deeper than this, counting those of template copies, are refused: the walks of
/// an object tree are recursive. The shipped scenes nest a few deep.
constexpr int kMaxObjectDepth = 32;
/// Turns of an object in degrees.
constexpr Range kAngleRange{-1e6, 1e6};

// Counts the object itself, so a root has depth 1 and nullptr has 0. Depth(parent) is therefore
// the number of levels above a new object.
int Depth(const GameObject* o) {
  int depth = 0;
  for (; o; o = o->parent()) ++depth;
  return depth;
}

// Levels in the tree including its root: an object without children has height 1.
int Height(const GameObject& o) {
  int height = 0;
  for (const GameObject* c : o.children()) height = std::max(height, Height(*c));
  return height + 1;
}

/// An error of one file: thrown inside a load, caught at its edge, logged as one line.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The JSON of a file, or a LoadError with the reader's one line.
json ReadJson(const std::string& path) {
  std::string error;
  std::optional<json> file = ReadJsonFile(path, &error);
  if (!file) throw LoadError(error);
  return std::move(*file);
}

}  // namespace

/// One file being loaded: its objects (kept out of the scene until everything is set) and the
/// field values still to assign.
class DataLoader::Session : public FieldLoadContext {
 public:
  // `is_template` decides how ResolveObject reads paths: from the single root of a template, or by
  // root name in a scene.
  Session(DataLoader& loader, World& world, std::string file, bool is_template)
      : loader_(loader), world_(world), file_(std::move(file)), template_(is_template) {}

  // Runs during unwinding when a build or an assignment throws. Discarding the roots takes their
  // children along, so roots_ is all that has to be remembered.
  ~Session() override {
    if (!committed_)
      for (GameObject* r : roots_) world_.DiscardStaged(*r);
  }

  /// Builds the object `j` describes (and its children) under `parent`, staged.
  GameObject* Build(const json& j, GameObject* parent) {
    if (!j.is_object()) throw LoadError(Where(parent, "") + "expected an object");
    ObjectDef def;
    def.parent = parent;
    def.staged = true;
    // An instance starts from its template's root: CreateObject replaces the copied root's own
    // fields with those in `def`, so each must first hold the template's value or a key the file
    // leaves out would fall back to a plain default.
    const auto instance_of = j.find("template");
    const bool is_instance = instance_of != j.end();
    // Checked ahead of the other keys because the name is part of the path that later errors show.
    if (auto n = j.find("name"); n != j.end() && !n->is_string())
      throw LoadError(Where(parent, "name") + "expected a string");
    if (is_instance) {
      if (!instance_of->is_string()) throw LoadError(Where(parent, "template") + "expected a template name");
      // Named in errors as it would be named in the scene.
      std::string shown = instance_of->get<std::string>();
      if (auto n = j.find("name"); n != j.end()) shown = n->get<std::string>();
      // May load the template's file in a nested session of its own. The result stays cached even
      // if this load fails later.
      GameObject* original = ResolveTemplateFor(instance_of->get<std::string>(), parent, shown);
      def.copy_of = original;
      def.name = original->name();
      def.tag = original->tag();
      def.layer = original->layer();
      def.active = original->active_self();
      def.position = original->transform().local_position();
      def.rotation = original->transform().local_rotation();
      def.scale = original->transform().local_scale();
    }
    if (auto n = j.find("name"); n != j.end()) def.name = n->get<std::string>();

    // The object's own keys, read into the description; the path in errors is the object's.
    const std::string path = parent ? parent->Path() + "/" + def.name : def.name;
    // These point into `j`, as the queued values do later, so the caller's JSON has to outlive
    // AssignAll.
    const json* components = nullptr;
    const json* children = nullptr;
    const json* set = nullptr;
    for (auto& [key, value] : j.items())
      ReadObjectKey(def, path, key, value, is_instance, components, children, set);
    // Tested before the object is created. With a parent at depth 30, a template of height 2 gives
    // 32 and passes, and one of height 3 gives 33 and is refused. A plain object counts as 1,
    // since its children are tested in their own Build calls.
    if (Depth(parent) + (def.copy_of ? Height(*def.copy_of) : 1) > kMaxObjectDepth)
      throw LoadError(WherePath(path, is_instance ? "template" : "") + "objects nested more than " +
                      std::to_string(kMaxObjectDepth) + " deep");
    std::vector<const json*> component_values;
    if (components) {
      for (const json& c : *components) {
        // ReadObjectKey has already checked that each entry is an object with a string "type", so
        // no test is needed here.
        const std::string type_name = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(type_name);
        if (!type) throw LoadError(WherePath(path, type_name) + "unknown component type");
        def.components.push_back(type);
        component_values.push_back(&c);
      }
    }

    // The new object has its components in the order of def.components, which lets the values
    // below be paired with them by index. A root is recorded before its children are built, so
    // that an error in a child still discards the part that exists.
    GameObject* o = world_.CreateObject(def);
    if (!parent) roots_.push_back(o);
    if (children)
      for (const json& child : *children) Build(child, o);
    // A parent's values are assigned after its children's.
    for (size_t i = 0; i < component_values.size(); ++i)
      pending_.push_back({o->components()[i].get(), component_values[i], file_});
    if (set) {
      // Keys are paths below the instance's root, with "." for the root itself. The values join
      // the same queue and are assigned to the copy, leaving the template as it was.
      for (auto& [at, by_type] : set->items()) {
        GameObject* target = at == "." ? o : o->FindChild(at);
        if (!target) throw LoadError(Where(o, "set") + "no child \"" + at + "\" in the template");
        SetFields(*target, by_type);
      }
    }
    return o;
  }

  // Runs after all objects of the load are built, so a field may refer to an object that comes
  // later in the file. Queue order is assignment order. Templates loaded on the way queue into
  // their own sessions, so pending_ does not grow during the loop.
  void AssignAll() {
    for (auto& p : pending_) {
      Component* c = p.component;
      FieldList list;
      c->Fields(list);
      std::string error;
      // "type" is the key a component's entry carries beside its field values. The error names
      // p.file, not file_, because a variant's values come from several files and file_ holds just
      // the last one set.
      if (!LoadFields(list, *p.values, *this, &error, "type"))
        throw LoadError(p.file + ": " + c->game_object().Path() + ": " + c->type().name + "." + error);
    }
  }

  // From here on the destructor leaves the roots alone. It has to come before AddToScene, because
  // trees that have begun to enter the scene are no longer staged and must not go to
  // DiscardStaged.
  void Commit() { committed_ = true; }
  const std::vector<GameObject*>& roots() const { return roots_; }

  // Finds an object among those built by this session, not in the running scene. Returns nullptr
  // when nothing matches.
  GameObject* ResolveObject(std::string_view path) override {
    if (template_) {
      if (roots_.empty()) return nullptr;
      // Template paths start below the root, so the root's own name is not part of them; "." or an
      // empty path is the root.
      return path == "." || path.empty() ? roots_[0] : roots_[0]->FindChild(path);
    }
    // In a scene the first part names a root and the rest is looked up below it: "Level/Door/Key"
    // looks for "Door/Key" under "Level". Without a slash, substr(0, npos) yields the whole path.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
      // Roots may share a name. A bare name takes the first one built; a longer path goes on to
      // the next root of that name when the child is not found.
      if (r->name() != first) continue;
      if (slash == std::string_view::npos) return r;
      if (GameObject* found = r->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
  }
  void RequireAsset(AssetKind kind, const std::string& name) override {
    std::string error;
    if (!loader_.HasAsset(kind, name, &error)) throw FieldError(error);
  }
  // While a template is being loaded its name is on the loading stack, so a field that refers back
  // to that same template is refused as a cycle.
  GameObject* ResolveTemplate(std::string_view name) override {
    std::string error;
    GameObject* t = loader_.LoadTemplate(world_, std::string(name), &error);
    if (!t) throw FieldError(error);
    return t;
  }
  Record* ResolveRecord(std::string_view name) override {
    std::string error;
    Record* r = loader_.LoadRecord(std::string(name), &error);
    if (!r) throw FieldError(error);
    return r;
  }

 private:
  // One component's values, waiting for AssignAll. Neither pointer owns anything: the component
  // belongs to its staged object, and the values lie in the JSON held by the function that runs
  // the session.
  struct Pending {
    Component* component;
    const json* values;
    std::string file;  // where the values were written
  };

  std::string Where(const GameObject* object, const std::string& field) const {
    return WherePath(object ? object->Path() : std::string("(top)"), field);
  }
  // Builds the start of an error line, such as "a.json: Level/Door: scale: ". It takes the path as
  // text because many errors arise before the object exists.
  std::string WherePath(const std::string& path, const std::string& field) const {
    std::string s = file_ + ": " + path + ": ";
    if (!field.empty()) s += field + ": ";
    return s;
  }

  // Puts the instance's place in front of the loader's error, so that the line shows both where
  // the template was asked for and what went wrong in it.
  GameObject* ResolveTemplateFor(const std::string& name, GameObject* parent, const std::string& shown) {
    std::string error;
    GameObject* t = loader_.LoadTemplate(world_, name, &error);
    if (!t) throw LoadError(WherePath(parent ? parent->Path() + "/" + shown : shown, "template") + error);
    return t;
  }

  /// One key of an object: into `def`, or the lists of components and children, or the
  /// template instance's changes.
  void ReadObjectKey(ObjectDef& def, const std::string& path, const std::string& key, const json& v,
                     bool is_instance, const json*& components, const json*& children, const json*& set) {
    // Returns the error instead of throwing it, so that each use reads as a throw and visibly ends
    // the branch.
    auto fail = [&](const std::string& what) -> LoadError { return LoadError(WherePath(path, key) + what); };
    // Positions stay where Box2D computes well; scales and turns within sane bounds.
    const Range range = key == "position" ? kCoordinateRange : key == "scale" ? kScaleRange : kAngleRange;
    auto number = [&](const json& n) {
      if (!n.is_number()) throw fail("expected numbers");
      const double d = n.get<double>();
      // Written as a negated "in range" test so that a NaN, for which both comparisons are false,
      // is refused too.
      if (!(d >= range.min && d <= range.max))
        throw fail("expected numbers from " + std::to_string(static_cast<long>(range.min)) + " to " +
                   std::to_string(static_cast<long>(range.max)) + ", got " + n.dump());
      return static_cast<float>(d);
    };
    // One number sets all three axes; a missing z takes `fill`. With fill 1, 2 becomes (2, 2, 2)
    // and [2, 3] becomes (2, 3, 1).
    auto vec = [&](const json& a, float fill) {
      if (a.is_number()) return Vec3(number(a));
      if (!a.is_array() || a.size() < 2 || a.size() > 3) throw fail("expected [x, y] or [x, y, z]");
      Vec3 out(fill);
      for (size_t i = 0; i < a.size(); ++i) out[static_cast<int>(i)] = number(a[i]);
      return out;
    };
    if (key == "name" || key == "template") {
      // read before the other keys
    } else if (key == "tag") {
      if (!v.is_string()) throw fail("expected a string");
      def.tag = v.get<std::string>();
    } else if (key == "layer") {
      // Compared as a double before the conversion to int, so that a huge value cannot wrap into
      // the range: 4294967296 is refused here instead of turning into layer 0.
      if (!v.is_number_integer() || v.get<double>() < 0 || v.get<double>() > 31)
        throw fail("expected a layer 0..31");
      def.layer = v.get<int>();
    } else if (key == "active") {
      if (!v.is_boolean()) throw fail("expected true or false");
      def.active = v.get<bool>();
    } else if (key == "position") {
      // Refused before vec sees it, since vec would spread a single number over x, y and z.
      if (v.is_number()) throw fail("expected [x, y] or [x, y, z]");
      def.position = vec(v, 0);
    } else if (key == "rotation") {
      // A single number is a turn about z; a list gives Euler angles, with z as 0 when it has two
      // entries.
      def.rotation = v.is_number() ? RotationZ(number(v)) : RotationEuler(vec(v, 0));
    } else if (key == "scale") {
      // A missing z is filled with 1, because 0 would flatten the object along that axis.
      def.scale = vec(v, 1);
    } else if (key == "components" && !is_instance) {
      if (!v.is_array()) throw fail("expected a list of components");
      // All entries are checked here, before Build creates the object and reads their types
      // without further tests.
      for (const json& c : v)
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw fail("each component needs a \"type\"");
      components = &v;
    } else if (key == "children" && !is_instance) {
      if (!v.is_array()) throw fail("expected a list of objects");
      children = &v;
    } else if (key == "set" && is_instance) {
      if (!v.is_object()) throw fail("expected {\"path\": {\"Type\": {fields}}}");
      set = &v;
    } else {
      // Also reached by "components" or "children" on a template instance and by "set" on a plain
      // object, since those branches test is_instance.
      throw fail("unknown key");
    }
  }

  /// Field values for components of `target`, {"Type": {fields}}, assigned after its own.
  void SetFields(GameObject& target, const json& by_type) {
    if (!by_type.is_object()) throw LoadError(Where(&target, "set") + "expected {\"Type\": {fields}}");
    for (auto& [type_name, values] : by_type.items()) {
      // The search does not stop at the first match: when an object has several components of this
      // type, the last one gets the values.
      Component* found = nullptr;
      for (auto& c : target.components())
        if (c->type().name == type_name) found = c.get();
      if (!found) throw LoadError(Where(&target, type_name) + "no such component on this object");
      if (!values.is_object()) throw LoadError(Where(&target, type_name) + "expected {fields}");
      pending_.push_back({found, &values, file_});
    }
  }

 public:
  /// A scene variant's changes to the objects built so far: {"Root/Child": {"Type": {fields}}}.
  void SetScene(const json& set) {
    if (!set.is_object())
      throw LoadError(WherePath("(top)", "set") + "expected {\"path\": {\"Type\": {fields}}}");
    for (auto& [path, by_type] : set.items()) {
      // The path is resolved against the objects of all the files in the chain, which is why the
      // caller runs this after the last Build.
      GameObject* target = ResolveObject(path);
      if (!target) throw LoadError(WherePath("(top)", "set") + "no object \"" + path + "\" in the scene");
      SetFields(*target, by_type);
    }
  }
  /// The file that errors name from now on (a variant builds its base file's objects first).
  void set_file(const std::string& file) { file_ = file; }

 private:
  DataLoader& loader_;
  World& world_;
  std::string file_;
  bool template_;
  bool committed_ = false;
  // In build order, which is also the order in which a scene's roots are handed to AddToScene.
  std::vector<GameObject*> roots_;
  std::vector<Pending> pending_;
};

DataLoader::DataLoader(std::string data_dir) : data_dir_(std::move(data_dir)) {}
DataLoader::~DataLoader() = default;

// Reads the index on the first call and keeps the list. A scene's position in it is its build
// index.
const std::vector<std::string>& DataLoader::scene_files() {
  if (index_read_) return scene_files_;
  // Set before reading, so a bad index file is reported once and not read again; the list then
  // stays empty.
  index_read_ = true;
  const std::string path = data_dir_ + "/scenes/index.json";
  try {
    json index = ReadJson(path);
    if (!index.is_object() || !index.contains("scenes") || !index["scenes"].is_array())
      throw LoadError(path + ": (top): scenes: expected a list of scene files");
    for (const json& s : index["scenes"]) {
      if (!s.is_string()) throw LoadError(path + ": (top): scenes: expected file names");
      scene_files_.push_back(s.get<std::string>());
    }
  } catch (const std::exception& e) {
    // Drops names read before the error, so that no partial list is used.
    scene_files_.clear();
    // A LoadError already starts with its file; other exceptions, such as those of the JSON
    // library, get the path put in front.
    last_error_ = dynamic_cast<const LoadError*>(&e) ? e.what() : path + ": " + e.what();
    LogError(last_error_);
  }
  return scene_files_;
}

bool DataLoader::LoadScene(World& world, int build_index) {
  const auto& files = scene_files();
  // The sign is tested as well, because a negative index would convert to a huge unsigned
  // subscript.
  if (build_index < 0 || build_index >= static_cast<int>(files.size())) {
    last_error_ = data_dir_ + "/scenes/index.json: (top): scenes: no scene with build index " +
                  std::to_string(build_index);
    LogError(last_error_);
    return false;
  }
  return LoadSceneFile(world, data_dir_ + "/scenes/" + files[build_index]);
}

// Returns false with last_error_ set and logged when the load fails. Nothing enters the scene
// until all files are read, all objects built and all fields assigned.
bool DataLoader::LoadSceneFile(World& world, const std::string& path) {
  // Done first, so that the world already knows its loader when creation steps run in AddToScene.
  if (world.data() != this) world.set_data(this);
  try {
    // A variant names a base scene: the base's objects come first, then its own, then its
    // changes to any of them. The chain is read first, the outer file first.
    std::vector<json> files;
    // paths[i] is the file that files[i] was read from: index 0 is the requested scene, and the
    // last is the base of the whole chain.
    std::vector<std::string> paths{path};
    for (;;) {
      // A copy, because the push_back at the end of the loop may move the strings that a reference
      // would point to.
      const std::string at = paths.back();
      json file;
      try {
        file = ReadJson(at);
      } catch (const LoadError& e) {
        // An error in the requested file already names it. An error in a base gets the name of the
        // file that refers to it in front.
        if (paths.size() == 1) throw;
        throw LoadError(paths[paths.size() - 2] + ": (top): base: " + e.what());  // named by its variant
      }
      if (!file.is_object()) throw LoadError(at + ": (top): expected an object");
      for (auto& [key, v] : file.items())
        if (key != "objects" && key != "base" && key != "set")
          throw LoadError(at + ": (top): " + key + ": unknown key");
      const bool variant = file.contains("base");
      // "objects" has to be a list where it is present, and just a variant may leave it out.
      if (file.contains("objects") ? !file["objects"].is_array() : !variant)
        throw LoadError(at + ": (top): objects: expected a list of objects");
      if (file.contains("set") && !variant)
        throw LoadError(at + ": (top): set: only a variant (with a base) sets fields");
      files.push_back(std::move(file));
      if (!variant) break;
      const json& base = files.back()["base"];
      if (!base.is_string()) throw LoadError(at + ": (top): base: expected a scene file name");
      // Eight files pass and a ninth is refused. A base that leads back to an earlier file is read
      // again and again until this limit stops it.
      if (paths.size() >= kMaxVariantDepth)
        throw LoadError(path + ": (top): base: more than " + std::to_string(kMaxVariantDepth) +
                        " files deep");
      // A base is found relative to the folder of the file that names it: "scenes/night/a.json"
      // with base "b.json" leads to "scenes/night/b.json".
      const size_t slash = at.rfind('/');
      paths.push_back(at.substr(0, slash == std::string::npos ? 0 : slash + 1) + base.get<std::string>());
    }
    // Declared after `files`, which no longer grows: the queued pointers into the JSON stay valid,
    // and the session is destroyed first.
    Session session(*this, world, path, false);
    // Counts down from the innermost base to the requested file, for three files 2, 1, 0. Testing
    // before the decrement keeps the unsigned index from wrapping at 0.
    for (size_t i = files.size(); i-- > 0;) {
      session.set_file(paths[i]);
      if (files[i].contains("objects"))
        for (const json& o : files[i]["objects"]) session.Build(o, nullptr);
    }
    // A second pass, so that changes can reach objects from any file of the chain. The outermost
    // file is queued last, so its value wins when several set the same field.
    for (size_t i = files.size(); i-- > 0;)
      if (files[i].contains("set")) {
        session.set_file(paths[i]);
        session.SetScene(files[i]["set"]);
      }
    // This order matters: values first, so that creation steps see them, then the commit, then
    // entry into the scene.
    session.AssignAll();
    session.Commit();
    world.AddToScene(session.roots());
    return true;
  } catch (const std::exception& e) {
    // Anything but our own errors (a library's, memory) is named by the file being loaded.
    last_error_ = dynamic_cast<const LoadError*>(&e) ? e.what() : path + ": " + e.what();
    LogError(last_error_);
    return false;
  }
}

// Returns the cached template or loads it. Failures go just to `error` and are not logged here, so
// a nested failure ends up in the one line of the outermost load.
GameObject* DataLoader::LoadTemplate(World& world, const std::string& name, std::string* error) {
  if (auto it = templates_.find(name); it != templates_.end()) {
    // The handle may be empty because the object is gone, or it may belong to another world. In
    // both cases the file is loaded afresh and the entry replaced.
    if (GameObject* t = it->second.get(); t && &t->world() == &world) return t;
  }
  // Catches longer loops too: while A loads B and B asks for A, A is still on the stack.
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
    if (error) *error = "the template \"" + name + "\" contains itself";
    return nullptr;
  }
  const std::string path = data_dir_ + "/templates/" + name + ".json";
  loading_.push_back(name);
  GameObject* root = nullptr;
  try {
    json file = ReadJson(path);
    // The session is destroyed before `file`, which its queued values point into. There is no
    // AddToScene here: the root stays staged and serves as the original for copies.
    Session session(*this, world, path, true);
    root = session.Build(file, nullptr);
    session.AssignAll();
    session.Commit();
  } catch (const std::exception& e) {
    if (error) *error = dynamic_cast<const LoadError*>(&e) ? e.what() : path + ": " + e.what();
    // Build may have returned before AssignAll threw; by now the session has discarded that
    // object, so the pointer must not be kept.
    root = nullptr;
  }
  loading_.pop_back();
  // Just successes are cached, so a template that failed is read again at the next request.
  if (root) templates_[name] = root;
  return root;
}

// The entry for use outside a load: unlike LoadTemplate it logs the failure and keeps it in
// last_error_.
GameObject* DataLoader::Template(World& world, const std::string& name) {
  std::string error;
  GameObject* t = LoadTemplate(world, name, &error);
  if (!t) {
    last_error_ = error;
    LogError(error);
  }
  return t;
}

std::vector<GameObject*> DataLoader::LoadedTemplates(const World& world) const {
  std::vector<GameObject*> out;
  // Skips handles whose object is gone and templates that belong to another world.
  for (const auto& [name, handle] : templates_)
    if (GameObject* t = handle.get(); t && &t->world() == &world) out.push_back(t);
  return out;
}

std::vector<Record*> DataLoader::LoadedRecords() const {
  std::vector<Record*> out;
  for (const auto& [name, record] : records_) out.push_back(record.get());
  return out;
}

// Returns the cached record or loads it. Unlike templates, records are cached without regard to
// the world. The loader owns them, and callers get a plain pointer.
Record* DataLoader::LoadRecord(const std::string& name, std::string* error) {
  if (auto it = records_.find(name); it != records_.end()) return it->second.get();
  // Records share the stack with templates, so a loop that runs through both is caught. The prefix
  // keeps a record and a template of the same name apart.
  if (std::find(loading_.begin(), loading_.end(), "record:" + name) != loading_.end()) {
    if (error) *error = "the record \"" + name + "\" refers to itself";
    return nullptr;
  }
  const std::string path = data_dir_ + "/records/" + name + ".json";
  // The caller passes no world, so templates named by the record's fields go into the current one.
  // It may be null, which is an error just when a field asks for a template.
  World* world = World::Current();
  loading_.push_back("record:" + name);
  std::unique_ptr<Record> record;
  try {
    json file = ReadJson(path);
    if (!file.is_object() || !file.contains("type") || !file["type"].is_string())
      throw LoadError(path + ": (top): type: expected the record type");
    const std::string type = file["type"].get<std::string>();
    const RecordTypeInfo* info = TypeRegistry::Get().FindRecord(type);
    if (!info) throw LoadError(path + ": (top): type: unknown record type \"" + type + "\"");
    record = info->Create(name);
    // The list refers to the new record's own fields, so LoadFields writes straight into it.
    FieldList list;
    record->Fields(list);
    // Records refer to templates and other records; there is no scene to point into.
    struct RecordContext : FieldLoadContext {
      DataLoader* loader;
      World* world;
      GameObject* ResolveObject(std::string_view) override { return nullptr; }
      void RequireAsset(AssetKind kind, const std::string& n) override {
        std::string err;
        if (!loader->HasAsset(kind, n, &err)) throw FieldError(err);
      }
      GameObject* ResolveTemplate(std::string_view n) override {
        std::string err;
        GameObject* t = world ? loader->LoadTemplate(*world, std::string(n), &err) : nullptr;
        if (!t) throw FieldError(world ? err : "no world to load templates into");
        return t;
      }
      Record* ResolveRecord(std::string_view n) override {
        std::string err;
        Record* r = loader->LoadRecord(std::string(n), &err);
        if (!r) throw FieldError(err);
        return r;
      }
    } ctx;
    ctx.loader = this;
    ctx.world = world;
    // "fields" may be absent; the record then keeps the values it was created with.
    if (file.contains("fields")) {
      if (!file["fields"].is_object()) throw LoadError(path + ": (top): fields: expected an object");
      std::string fault;
      if (!LoadFields(list, file["fields"], ctx, &fault))
        throw LoadError(path + ": " + name + ": " + type + "." + fault);
    }
    for (auto& [key, value] : file.items())
      if (key != "type" && key != "fields") throw LoadError(path + ": (top): " + key + ": unknown key");
  } catch (const std::exception& e) {
    if (error) *error = dynamic_cast<const LoadError*>(&e) ? e.what() : path + ": " + e.what();
    // Drops a record that was only partly filled, so that it is neither cached nor returned.
    record.reset();
  }
  loading_.pop_back();
  if (!record) return nullptr;
  Record* raw = record.get();
  // The raw pointer stays valid as the map grows, because the map holds the owning pointer and the
  // record itself does not move.
  records_[name] = std::move(record);
  return raw;
}

// Checks that the asset's file can be used, without loading it. A kind other than Sprite is looked
// up as a sound. Found names are remembered; a missing one is checked again each time, so a file
// added later is found.
bool DataLoader::HasAsset(AssetKind kind, const std::string& name, std::string* error) {
  const bool sprite = kind == AssetKind::Sprite;
  std::unordered_set<std::string>& known = sprite ? sprites_ : sounds_;
  if (known.count(name)) return true;
  const std::string path =
      data_dir_ + (sprite ? "/sprites/" : "/sounds/") + name + (sprite ? ".svg" : ".sfx");
  std::string why;
  if (!IsDataFile(path, &why)) {
    if (error) *error = std::string(sprite ? "no sprite \"" : "no sound \"") + name + "\" (" + why + ")";
    return false;
  }
  known.insert(name);
  return true;
}

// The counterpart of Template for records: it logs a failure, where LoadRecord leaves the
// reporting to its caller.
Record* DataLoader::FindRecord(const std::string& name) {
  std::string error;
  Record* r = LoadRecord(name, &error);
  if (!r) {
    last_error_ = error;
    LogError(error);
  }
  return r;
}

}  // namespace emberfall
