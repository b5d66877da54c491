#pragma once
// Authored data under data/: the scene index, scene files, templates and records.
//
// data/scenes/index.json   {"scenes": ["menu.json", "play.json", ...]}   build order
// data/scenes/NAME.json    {"objects": [OBJECT, ...]}
//                          | {"base": "OTHER.json", "objects"?: [...], "set"?: {"Root/Child": {"Type":
//                          {fields}}}}
//                            a variant: the base scene's objects, then its own, then its changes
// data/templates/NAME.json OBJECT (the template's root)
// data/records/NAME.json   {"type": "Weapon", "fields": {...}}
//
// OBJECT = {"name": "...", "tag": "...", "layer": 0..31, "active": true, "position": [x, y, z],
//           "rotation": degrees about z | [x, y, z] degrees, "scale": s | [x, y, z],
//           "components": [{"type": "Player", "speed": 5, ...}], "children": [OBJECT, ...]}
//        | {"template": "NAME", "name"?, "active"?, "position"?, "rotation"?, "scale"?,
//           "set": {"CHILD/PATH or .": {"Type": {"field": value}}}}   a copy of a template
//
// Reference values: {"ref": "Root/Child"} (in a template: a path below the template's root,
// "." being the root), {"template": "NAME"}, null; records by name; sprites and clips by name,
// which must exist as sprites/NAME.svg and sounds/NAME.sfx. Numbers must fit their field's
// declared range (fields.h); objects nest at most 32 deep.
// A bad file is reported as one error line naming the file, the object path and the field,
// and nothing of it is used. Files are read through ReadDataFile (regular files only).

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/handle.h"

namespace emberfall {

class GameObject;
class Record;
class World;
enum class AssetKind;

class DataLoader {
 public:
  /// Reads authored data from the folder `data_dir` (holding scenes/, templates/, records/).
  explicit DataLoader(std::string data_dir);
  ~DataLoader();

  const std::string& data_dir() const { return data_dir_; }
  /// The scene files in build order, from scenes/index.json. Empty (and an error) when broken.
  const std::vector<std::string>& scene_files();
  int scene_count() { return static_cast<int>(scene_files().size()); }

  /// Loads a scene by build index into the world. On failure logs one error line, leaves the
  /// world without any of the file's objects, and returns false.
  bool LoadScene(World& world, int build_index);
  /// Loads a scene file by path (absolute, or relative to the working folder).
  bool LoadSceneFile(World& world, const std::string& path);
  /// A template by name (loaded once per world), or nullptr after logging the error.
  GameObject* Template(World& world, const std::string& name);
  /// The templates loaded into `world` so far, in no particular order: with the scene's own
  /// objects, everything a scene can spawn (what draws is made ready from them ahead of use).
  std::vector<GameObject*> LoadedTemplates(const World& world) const;
  /// How many templates were loaded so far, in any world: it changes when new ones come.
  size_t templates_loaded() const { return templates_.size(); }
  /// The records loaded so far, in no particular order, and how many.
  std::vector<Record*> LoadedRecords() const;
  size_t records_loaded() const { return records_.size(); }
  /// A record by name (loaded once per program run), or nullptr after logging the error.
  Record* FindRecord(const std::string& name);

  /// Whether the data holds the sprite (sprites/NAME.svg) or sound (sounds/NAME.sfx) of that
  /// name as a file that can be read; false with *error naming it otherwise.
  bool HasAsset(AssetKind kind, const std::string& name, std::string* error);

  /// The first error of the last failed load, as logged.
  const std::string& last_error() const { return last_error_; }

 private:
  class Session;
  friend class Session;
  GameObject* LoadTemplate(World& world, const std::string& name, std::string* error);
  Record* LoadRecord(const std::string& name, std::string* error);

  std::string data_dir_;
  std::vector<std::string> scene_files_;
  bool index_read_ = false;
  // Handles, since a world may go before the loader: its templates then read as gone.
  std::unordered_map<std::string, Handle<GameObject>> templates_;
  std::unordered_map<std::string, std::unique_ptr<Record>> records_;
  std::unordered_set<std::string> sprites_, sounds_;  // assets found to exist
  std::vector<std::string> loading_;                  // templates and records being loaded, to stop cycles
  std::string last_error_;
};

}  // namespace emberfall
