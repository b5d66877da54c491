// libFuzzer target for the data loader. Each input is written as a scene file, a template and a
// record of a data folder that holds the game's own templates, records, sprites, sounds and scenes
// (linked, so that an input may name any of them), then loaded as the runner loads it: a world
// with the engine's systems. The types are the engine's own and a probe of this file with a
// field of every kind (the game's folders need a compiler that this clang is not). Loading must
// never crash, hang or leak, whatever the bytes; a failed load leaves no object of the file.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/data/record.h"
#include "platform/io/app_paths.h"

namespace {

namespace fs = std::filesystem;

std::string g_data;  // the fuzzing data folder

using namespace emberfall;

struct FuzzRecord : Record {
  int count = 0;
  Sprite icon;
  FuzzRecord* next = nullptr;
  void Fields(FieldList& f) override {
    f.Add("count", count, kCountRange);
    f.Add("icon", icon);
    f.Add("next", next);
  }
};

enum class Mood { Calm, Angry };
constexpr const char* kMoods[] = {"calm", "angry"};

struct Step {
  float seconds = 0;
  Vec2 at{0, 0};
  void Fields(FieldList& f) {
    f.Add("seconds", seconds, kSecondsRange);
    f.Add("at", at, kCoordinateRange);
  }
};

/// A field of every kind the loader reads.
struct FuzzProbe : Behaviour {
  bool flag = false;
  int whole = 0, ranged_whole = 0;
  float number = 0, speed = 0;
  std::string text;
  Vec2 size{0, 0};
  Vec3 offset{0, 0, 0};
  Color color;
  Gradient gradient;
  Sprite sprite;
  AudioClip clip;
  std::vector<int> wholes;
  std::vector<float> numbers;
  std::vector<std::string> texts;
  std::vector<Sprite> sprites;
  std::vector<Vec2> points;
  Handle<GameObject> object;
  std::vector<Handle<GameObject>> objects;
  Handle<FuzzProbe> peer;
  std::vector<Handle<FuzzProbe>> peers;
  FuzzRecord* record = nullptr;
  Mood mood = Mood::Calm;
  std::vector<Step> steps;
  void Fields(FieldList& f) override {
    f.Add("flag", flag);
    f.Add("whole", whole);
    f.Add("rangedWhole", ranged_whole, kCountRange);
    f.Add("number", number);
    f.Add("speed", speed, kSpeedRange);
    f.Add("text", text);
    f.Add("size", size, kDistanceRange);
    f.Add("offset", offset);
    f.Add("color", color);
    f.Add("gradient", gradient);
    f.Add("sprite", sprite);
    f.Add("clip", clip);
    f.Add("wholes", wholes);
    f.Add("numbers", numbers, kUnitRange);
    f.Add("texts", texts);
    f.Add("sprites", sprites);
    f.Add("points", points, kCoordinateRange);
    f.Add("object", object);
    f.Add("objects", objects);
    f.Add("peer", peer);
    f.Add("peers", peers);
    f.Add("record", record);
    f.AddChoice("mood", mood, kMoods);
    f.AddStructs("steps", steps);
  }
};

/// Links every file of `from` (one level) into the folder `to`.
void LinkFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    fs::create_symlink(entry.path(), to / entry.path().filename());
}

void MakeDataFolder() {
  std::string pattern = (fs::temp_directory_path() / "emberfall-scene-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  g_data = pattern;
  const fs::path game = EMBERFALL_DATA_DIR;
  for (const char* folder : {"scenes", "templates", "records", "sprites", "sounds"})
    LinkFiles(game / folder, fs::path(g_data) / folder);
  fs::create_symlink(game / "physics.json", fs::path(g_data) / "physics.json");
  // A record of the probe's record type, for inputs to refer to.
  std::ofstream(fs::path(g_data) / "records" / "Blue.json")
      << R"({"type": "FuzzRecord", "fields": {"count": 3, "icon": "coin", "next": "Blue"}})";
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_data, ignored);
  });
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  MakeDataFolder();
  SetGameDataPath(g_data);
  TypeRegistry& types = TypeRegistry::Get();
  RegisterPlatformTypes(types);
  types.Register<FuzzProbe>("FuzzProbe");
  types.RegisterRecord<FuzzRecord>("FuzzRecord");
  SetLogSink(nullptr);  // errors are expected; only crashes, hangs and leaks count
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string scene = g_data + "/scenes/fuzz.json";
  WriteFile(scene, data, size);
  WriteFile(g_data + "/templates/Fuzz.json", data, size);
  WriteFile(g_data + "/records/Fuzz.json", data, size);
  {
    World world;
    DataLoader loader(g_data);
    world.set_data(&loader);
    InstallSystems(world, WorldSetup{true});
    if (!loader.LoadSceneFile(world, scene) && !world.Roots().empty()) std::abort();  // half-loaded
    loader.Template(world, "Fuzz");
    loader.FindRecord("Fuzz");
  }
  return 0;
}
