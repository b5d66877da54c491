#include "platform/data/data_loader.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/field_io.h"
#include "platform/data/record.h"

namespace emberfall {

using nlohmann::json;

namespace {

/// Variants of variants, up to this many files (also what ends a loop of bases).
constexpr size_t kMaxVariantDepth = 8;

/// An error of one file: thrown inside a load, caught at its edge, logged as one line.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

json ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path + ": cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::parse_error& e) {
    // e.byte is the offset of the error; turn it into line and column for the author.
    const std::string s = text.str();
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < s.size(); ++i) {
      if (s[i] == '\n')
        ++line, col = 1;
      else
        ++col;
    }
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    throw LoadError(path + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
                    what);
  }
}

}  // namespace

/// One file being loaded: its objects (kept out of the scene until everything is set) and the
/// field values still to assign.
class DataLoader::Session : public FieldLoadContext {
 public:
  Session(DataLoader& loader, World& world, std::string file, bool is_template)
      : loader_(loader), world_(world), file_(std::move(file)), template_(is_template) {}

  ~Session() override {
    if (!committed_)
      for (GameObject* r : roots_) world_.DestroyNow(*r);
  }

  GameObject* Build(const json& j, GameObject* parent) {
    if (!j.is_object()) throw LoadError(Where(parent, "") + "expected an object");
    GameObject* o;
    if (auto t = j.find("template"); t != j.end()) {
      if (!t->is_string()) throw LoadError(Where(parent, "template") + "expected a template name");
      // Named in errors as it would be named in the scene.
      std::string shown = t->get<std::string>();
      if (auto n = j.find("name"); n != j.end() && n->is_string()) shown = n->get<std::string>();
      GameObject* original = ResolveTemplateFor(t->get<std::string>(), parent, shown);
      o = world_.MakeCopy(*original);
      ForEach(*o, [](GameObject& g) { g.template_ = true; });
      if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
      }
    } else {
      std::string name = "Object";
      if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) throw LoadError(Where(parent, "name") + "expected a string");
        name = n->get<std::string>();
      }
      o = world_.NewObject(name, parent, true);
    }
    if (!parent) roots_.push_back(o);
    for (auto& [key, value] : j.items()) ReadObjectKey(*o, key, value, j.contains("template"));
    return o;
  }

  void AssignAll() {
    for (auto& p : pending_) {
      Component* c = p.component;
      FieldList list;
      c->Fields(list);
      for (auto& [key, value] : p.values->items()) {
        if (key == "type") continue;
        const std::string where =
            p.file + ": " + c->game_object().Path() + ": " + c->type().name + "." + key + ": ";
        const Field* f = list.Find(key);
        if (!f) throw LoadError(where + "unknown field");
        try {
          LoadField(*f, value, *this);
        } catch (const FieldError& e) {
          throw LoadError(where + e.what());
        }
      }
    }
  }

  void Commit() { committed_ = true; }
  const std::vector<GameObject*>& roots() const { return roots_; }

  GameObject* ResolveObject(std::string_view path) override {
    if (template_) {
      if (roots_.empty()) return nullptr;
      return path == "." || path.empty() ? roots_[0] : roots_[0]->FindChild(path);
    }
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name() != first) continue;
      if (slash == std::string_view::npos) return r;
      if (GameObject* found = r->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
  }
  GameObject* ResolveTemplate(std::string_view name) override {
    std::string error;
    GameObject* t = loader_.LoadTemplate(world_, std::string(name), error);
    if (!t) throw FieldError(error);
    return t;
  }
  Record* ResolveRecord(std::string_view name) override {
    std::string error;
    Record* r = loader_.LoadRecord(std::string(name), error);
    if (!r) throw FieldError(error);
    return r;
  }

 private:
  struct Pending {
    Component* component;
    const json* values;
    std::string file;  // where the values were written
  };

  template <class F>
  static void ForEach(GameObject& o, F&& f) {
    f(o);
    for (GameObject* c : o.children()) ForEach(*c, f);
  }

  std::string Where(const GameObject* object, const std::string& field) const {
    return WherePath(object ? object->Path() : std::string("(top)"), field);
  }
  std::string WherePath(const std::string& path, const std::string& field) const {
    std::string s = file_ + ": " + path + ": ";
    if (!field.empty()) s += field + ": ";
    return s;
  }

  GameObject* ResolveTemplateFor(const std::string& name, GameObject* parent, const std::string& shown) {
    std::string error;
    GameObject* t = loader_.LoadTemplate(world_, name, error);
    if (!t) throw LoadError(WherePath(parent ? parent->Path() + "/" + shown : shown, "template") + error);
    return t;
  }

  void ReadObjectKey(GameObject& o, const std::string& key, const json& v, bool is_instance) {
    auto fail = [&](const std::string& what) -> LoadError { return LoadError(Where(&o, key) + what); };
    auto vec = [&](const json& a, float fill) {
      if (a.is_number()) return Vec3(a.get<float>());
      if (!a.is_array() || a.size() < 2 || a.size() > 3) throw fail("expected [x, y] or [x, y, z]");
      Vec3 out(fill);
      for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_number()) throw fail("expected numbers");
        out[static_cast<int>(i)] = a[i].get<float>();
      }
      return out;
    };
    if (key == "name") {
      if (!v.is_string()) throw fail("expected a string");
      o.name_ = v.get<std::string>();
    } else if (key == "template") {
    } else if (key == "tag") {
      if (!v.is_string()) throw fail("expected a string");
      o.tag_ = v.get<std::string>();
    } else if (key == "layer") {
      if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
        throw fail("expected a layer 0..31");
      o.layer_ = v.get<int>();
    } else if (key == "active") {
      if (!v.is_boolean()) throw fail("expected true or false");
      o.active_self_ = v.get<bool>();
    } else if (key == "position") {
      Vec3 p = vec(v, 0);
      if (v.is_number()) throw fail("expected [x, y] or [x, y, z]");
      o.transform_.position_ = p;
    } else if (key == "rotation") {
      if (v.is_number())
        o.transform_.rotation_ = RotationZ(v.get<float>());
      else
        o.transform_.rotation_ = RotationEuler(vec(v, 0));
    } else if (key == "scale") {
      o.transform_.scale_ = vec(v, 1);
    } else if (key == "components" && !is_instance) {
      if (!v.is_array()) throw fail("expected a list of components");
      for (const json& c : v) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw fail("each component needs a \"type\"");
        const std::string type_name = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(type_name);
        if (!type) throw LoadError(Where(&o, type_name) + "unknown component type");
        Component* made = world_.AddComponent(o, *type);
        pending_.push_back({made, &c, file_});
      }
    } else if (key == "children" && !is_instance) {
      if (!v.is_array()) throw fail("expected a list of objects");
      for (const json& child : v) Build(child, &o);
    } else if (key == "set" && is_instance) {
      if (!v.is_object()) throw fail("expected {\"path\": {\"Type\": {fields}}}");
      for (auto& [path, by_type] : v.items()) {
        GameObject* target = path == "." ? &o : o.FindChild(path);
        if (!target) throw LoadError(Where(&o, "set") + "no child \"" + path + "\" in the template");
        SetFields(*target, by_type);
      }
    } else {
      throw fail("unknown key");
    }
  }

  /// Field values for components of `target`, {"Type": {fields}}, assigned after its own.
  void SetFields(GameObject& target, const json& by_type) {
    if (!by_type.is_object()) throw LoadError(Where(&target, "set") + "expected {\"Type\": {fields}}");
    for (auto& [type_name, values] : by_type.items()) {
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
  std::vector<GameObject*> roots_;
  std::vector<Pending> pending_;
};

DataLoader::DataLoader(std::string data_dir) : data_dir_(std::move(data_dir)) {}
DataLoader::~DataLoader() = default;

const std::vector<std::string>& DataLoader::scene_files() {
  if (index_read_) return scene_files_;
  index_read_ = true;
  const std::string path = data_dir_ + "/scenes/index.json";
  try {
    json index = ReadJsonFile(path);
    if (!index.is_object() || !index.contains("scenes") || !index["scenes"].is_array())
      throw LoadError(path + ": (top): scenes: expected a list of scene files");
    for (const json& s : index["scenes"]) {
      if (!s.is_string()) throw LoadError(path + ": (top): scenes: expected file names");
      scene_files_.push_back(s.get<std::string>());
    }
  } catch (const LoadError& e) {
    scene_files_.clear();
    last_error_ = e.what();
    LogError(last_error_);
  }
  return scene_files_;
}

bool DataLoader::LoadScene(World& world, int build_index) {
  const auto& files = scene_files();
  if (build_index < 0 || build_index >= static_cast<int>(files.size())) {
    last_error_ = data_dir_ + "/scenes/index.json: (top): scenes: no scene with build index " +
                  std::to_string(build_index);
    LogError(last_error_);
    return false;
  }
  return LoadSceneFile(world, data_dir_ + "/scenes/" + files[build_index]);
}

bool DataLoader::LoadSceneFile(World& world, const std::string& path) {
  if (world.data() != this) world.set_data(this);
  try {
    // A variant names a base scene: the base's objects come first, then its own, then its
    // changes to any of them. The chain is read first, the outer file first.
    std::vector<json> files;
    std::vector<std::string> paths{path};
    for (;;) {
      const std::string at = paths.back();
      json file;
      try {
        file = ReadJsonFile(at);
      } catch (const LoadError& e) {
        if (paths.size() == 1) throw;
        throw LoadError(paths[paths.size() - 2] + ": (top): base: " + e.what());  // named by its variant
      }
      if (!file.is_object()) throw LoadError(at + ": (top): expected an object");
      for (auto& [key, v] : file.items())
        if (key != "objects" && key != "base" && key != "set")
          throw LoadError(at + ": (top): " + key + ": unknown key");
      const bool variant = file.contains("base");
      if (file.contains("objects") ? !file["objects"].is_array() : !variant)
        throw LoadError(at + ": (top): objects: expected a list of objects");
      if (file.contains("set") && !variant)
        throw LoadError(at + ": (top): set: only a variant (with a base) sets fields");
      files.push_back(std::move(file));
      if (!variant) break;
      const json& base = files.back()["base"];
      if (!base.is_string()) throw LoadError(at + ": (top): base: expected a scene file name");
      if (paths.size() >= kMaxVariantDepth)
        throw LoadError(path + ": (top): base: more than " + std::to_string(kMaxVariantDepth) +
                        " files deep");
      const size_t slash = at.rfind('/');
      paths.push_back(at.substr(0, slash == std::string::npos ? 0 : slash + 1) + base.get<std::string>());
    }
    Session session(*this, world, path, false);
    for (size_t i = files.size(); i-- > 0;) {
      session.set_file(paths[i]);
      if (files[i].contains("objects"))
        for (const json& o : files[i]["objects"]) session.Build(o, nullptr);
    }
    for (size_t i = files.size(); i-- > 0;)
      if (files[i].contains("set")) {
        session.set_file(paths[i]);
        session.SetScene(files[i]["set"]);
      }
    session.AssignAll();
    session.Commit();
    for (GameObject* root : session.roots()) {
      std::vector<GameObject*> stack{root};
      while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->template_ = false;
        for (GameObject* c : g->children()) stack.push_back(c);
      }
    }
    for (GameObject* root : session.roots()) world.EnterScene(*root);
    return true;
  } catch (const LoadError& e) {
    last_error_ = e.what();
    LogError(last_error_);
    return false;
  }
}

GameObject* DataLoader::LoadTemplate(World& world, const std::string& name, std::string& error) {
  if (auto it = templates_.find(name); it != templates_.end()) {
    if (GameObject* t = it->second.get(); t && &t->world() == &world) return t;
  }
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
    error = "the template \"" + name + "\" contains itself";
    return nullptr;
  }
  const std::string path = data_dir_ + "/templates/" + name + ".json";
  loading_.push_back(name);
  GameObject* root = nullptr;
  try {
    json file = ReadJsonFile(path);
    Session session(*this, world, path, true);
    root = session.Build(file, nullptr);
    session.AssignAll();
    session.Commit();
  } catch (const LoadError& e) {
    error = e.what();
    root = nullptr;
  }
  loading_.pop_back();
  if (root) templates_[name] = root;
  return root;
}

GameObject* DataLoader::Template(World& world, const std::string& name) {
  std::string error;
  GameObject* t = LoadTemplate(world, name, error);
  if (!t) {
    last_error_ = error;
    LogError(error);
  }
  return t;
}

Record* DataLoader::LoadRecord(const std::string& name, std::string& error) {
  if (auto it = records_.find(name); it != records_.end()) return it->second.get();
  if (std::find(loading_.begin(), loading_.end(), "record:" + name) != loading_.end()) {
    error = "the record \"" + name + "\" refers to itself";
    return nullptr;
  }
  const std::string path = data_dir_ + "/records/" + name + ".json";
  World* world = World::Current();
  loading_.push_back("record:" + name);
  std::unique_ptr<Record> record;
  try {
    json file = ReadJsonFile(path);
    if (!file.is_object() || !file.contains("type") || !file["type"].is_string())
      throw LoadError(path + ": (top): type: expected the record type");
    const std::string type = file["type"].get<std::string>();
    const RecordTypeInfo* info = TypeRegistry::Get().FindRecord(type);
    if (!info) throw LoadError(path + ": (top): type: unknown record type \"" + type + "\"");
    record = info->create();
    record->name_ = name;
    FieldList list;
    record->Fields(list);
    // Records refer to templates and other records; there is no scene to point into.
    struct RecordContext : FieldLoadContext {
      DataLoader* loader;
      World* world;
      GameObject* ResolveObject(std::string_view) override { return nullptr; }
      GameObject* ResolveTemplate(std::string_view n) override {
        std::string err;
        GameObject* t = world ? loader->LoadTemplate(*world, std::string(n), err) : nullptr;
        if (!t) throw FieldError(world ? err : "no world to load templates into");
        return t;
      }
      Record* ResolveRecord(std::string_view n) override {
        std::string err;
        Record* r = loader->LoadRecord(std::string(n), err);
        if (!r) throw FieldError(err);
        return r;
      }
    } ctx;
    ctx.loader = this;
    ctx.world = world;
    if (file.contains("fields")) {
      if (!file["fields"].is_object()) throw LoadError(path + ": (top): fields: expected an object");
      for (auto& [key, value] : file["fields"].items()) {
        const std::string where = path + ": " + name + ": " + type + "." + key + ": ";
        const Field* f = list.Find(key);
        if (!f) throw LoadError(where + "unknown field");
        try {
          LoadField(*f, value, ctx);
        } catch (const FieldError& e) {
          throw LoadError(where + e.what());
        }
      }
    }
    for (auto& [key, value] : file.items())
      if (key != "type" && key != "fields") throw LoadError(path + ": (top): " + key + ": unknown key");
  } catch (const LoadError& e) {
    error = e.what();
    record.reset();
  }
  loading_.pop_back();
  if (!record) return nullptr;
  Record* raw = record.get();
  records_[name] = std::move(record);
  return raw;
}

Record* DataLoader::FindRecord(const std::string& name) {
  std::string error;
  Record* r = LoadRecord(name, error);
  if (!r) {
    last_error_ = error;
    LogError(error);
  }
  return r;
}

}  // namespace emberfall
