// Hostile data files through the runner: each one ends the run with exit status 2 and one error
// line naming the file (and the object and field where there is one), instead of a crash, an
// abort inside Box2D or a hang. The FIFO and folder cases return at once (ctest's timeout is the
// only clock).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/sim_runner.h"
#include "platform/core/log.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

// Each row of the table at the end becomes a temporary data folder, which RunSim then plays inside
// the test process. The fixture points GameDataPath, which the runner shares, at that folder and
// puts the old value back afterwards, so rows do not see each other's files. The test body lays
// down ordinary files first, odd paths second and the scene last. Only then does it run, with a
// log sink that collects everything above Info for the checks.
enum class Stand { Fifo, Folder, Missing };

// Rows fill this by position, so a change in field order has to be made in every row. The name
// also becomes the gtest case name, so it must be unique and made of letters, digits or
// underscores.
struct HostileData {
  const char* name;
  std::string scene;                                       // scenes/hostile.json of the data folder
  std::vector<std::pair<const char*, std::string>> files;  // other files of the data folder
  // These are applied after `files` and replace whatever stands at the path, the fixture's copy of
  // physics.json included.
  std::vector<std::pair<const char*, Stand>> stand_ins;    // paths made odd
  // Each part is searched for on its own, so their order in the line is not checked. The parts
  // leave out what varies, such as the temporary folder's path and the column.
  std::vector<const char*> expected;                       // parts of the one error line
};

// gtest finds this by argument-dependent lookup. Without it, a failing row would be shown as raw
// bytes of the struct.
void PrintTo(const HostileData& c, std::ostream* os) { *os << c.name; }

/// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
  // The closing half mirrors the opening one, so the JSON stays well formed and depth is the only
  // thing to refuse. A depth of 2 gives {"objects": [{"name": "N", "children": [{"name": "N",
  // "children": []}]}]}.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"name": "N", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + close + "]}";
}

/// A data folder of the game's own physics settings and the case's files, as GameDataPath.
class HostileDataTest : public ::testing::TestWithParam<HostileData> {
 protected:
  // The old path must be read before SetGameDataPath replaces it: it is the source of the
  // physics.json copy and what the destructor restores.
  HostileDataTest() : saved_data_path_(GameDataPath()) {
    std::string pattern = (fs::temp_directory_path() / "emberfall-hostile-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    // Settings that load let a scene row fail on its own error, since a missing physics.json is an
    // error in itself. The physics rows overwrite or remove this copy.
    fs::copy_file(saved_data_path_ + "/physics.json", folder_ / "physics.json");
    SetGameDataPath(folder_.string());
  }
  ~HostileDataTest() override {
    // The path is restored before the folder goes, so GameDataPath does not name a deleted folder.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    SetGameDataPath(saved_data_path_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Write(const std::string& relative, const std::string& text) {
    fs::create_directories((folder_ / relative).parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the run
    // reads it. An existing file is truncated, which is how BrokenPhysicsSettings replaces the
    // copied settings.
    std::ofstream(folder_ / relative, std::ios::binary) << text;
    return (folder_ / relative).string();
  }

  std::string saved_data_path_;
  fs::path folder_;
};

TEST_P(HostileDataTest, ExitsWith2AndOneErrorLine) {
  const HostileData& c = GetParam();
  for (auto& [path, text] : c.files) Write(path, text);
  for (auto& [path, stand] : c.stand_ins) {
    const fs::path full = folder_ / path;
    fs::create_directories(full.parent_path());
    // For Missing this is the whole job. For a FIFO it is needed because mkfifo fails on an
    // existing path; removing a path that is not there is no error.
    fs::remove(full);
    if (stand == Stand::Fifo) {
      // No process opens the writing end, so a plain blocking open for reading would hang here. A
      // failed assertion leaves the test before the log sink is swapped, so there is nothing to
      // undo.
      ASSERT_EQ(::mkfifo(full.c_str(), 0600), 0);
    }
    if (stand == Stand::Folder) fs::create_directories(full);
  }
  const std::string scene = Write("scenes/hostile.json", c.scene);

  SimOptions options;
  options.scene_file = scene;
  // Data that is wrongly accepted then ends after 60 frames and fails on the status, rather than
  // running on.
  options.frames = 60;
  std::vector<std::string> errors;
  // The sink holds a reference to the local `errors`, so it must be taken out again before this
  // function returns. Keep assertions that return early out of the stretch between the two
  // SetLogSink calls. Warnings are collected too, so one extra warning fails the row.
  LogSink previous = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info) errors.emplace_back(text);
  });
  const int status = RunSim(options);
  SetLogSink(previous);

  EXPECT_EQ(status, 2);
  // This has to stop the test, because errors[0] is read next. The message tests for an empty list
  // for the same reason.
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + " | " + errors.back());
  const std::string& line = errors[0];
  // One log call counts as one entry even if its text spans several lines, so the size check alone
  // would not prove a single line.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  for (const char* part : c.expected)
    EXPECT_NE(line.find(part), std::string::npos) << "\"" << part << "\" in " << line;
}

// Adjacent string literals are joined, so the argument must itself be a literal; text built at run
// time needs a function such as NestedChildren. The number rows below each pass one limit further:
// 1e400 is too large for a double, 1e39 fits a double but not a float (about 3.4e38), and 1e30
// fits a float but lies outside the field's range of 0 to 10000.
#define OBJECT(...) "{\"objects\": [" __VA_ARGS__ "]}"

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileDataTest,
    ::testing::Values(
        HostileData{"NumberBeyondADouble", OBJECT(R"({"name": "Far", "position": [1e400, 0]})"), {}, {},
                    {"hostile.json: line 1, column ", "number overflow parsing '1e400'"}},
        HostileData{"PositionBeyondAFloat", OBJECT(R"({"name": "Far", "position": [1e39, 0]})"), {}, {},
                    {"hostile.json: Far: position: ", "expected numbers from"}},
        HostileData{"SpawnRadiusBeyondAFloat",
                    OBJECT(R"({"name": "Spawner", "components": [{"type": "EnemySpawner", "spawnRadius": 1e39}]})"), {}, {},
                    {"hostile.json: Spawner: EnemySpawner.spawnRadius: ", "a float can hold"}},
        HostileData{"SpawnRadiusOutsideItsRange",
                    OBJECT(R"({"name": "Spawner", "components": [{"type": "EnemySpawner", "spawnRadius": 1e30}]})"), {}, {},
                    {"hostile.json: Spawner: EnemySpawner.spawnRadius: ", "expected a number from 0 to 10000", "1e+30"}},
        HostileData{"SpeedBeyondAFloat",
                    OBJECT(R"({"name": "Hero", "components": [{"type": "Player", "speed": 1e39}]})"), {}, {},
                    {"hostile.json: Hero: Player.speed: ", "a float can hold"}},
        HostileData{"ChildrenTenThousandDeep", NestedChildren(10000), {}, {},
                    {"hostile.json: line 1, column ", "nested more than 100"}},
        HostileData{"TemplateIsAFifo", OBJECT(R"({"template": "Pipe"})"), {}, {{"templates/Pipe.json", Stand::Fifo}},
                    {"hostile.json: Pipe: template: ", "Pipe.json: not a regular file (a FIFO)"}},
        HostileData{"SoundIsAFolder",
                    OBJECT(R"({"name": "Speaker", "components": [{"type": "AudioSource", "clip": "Hum", "playOnAwake": true}]})"),
                    {}, {{"sounds/Hum.sfx", Stand::Folder}},
                    {"hostile.json: Speaker: AudioSource.clip: ", "no sound \"Hum\"", "not a regular file (a folder)"}},
        HostileData{"SoundIsAFifo",
                    OBJECT(R"({"name": "Speaker", "components": [{"type": "AudioSource", "clip": "Hum"}]})"),
                    {}, {{"sounds/Hum.sfx", Stand::Fifo}},
                    {"hostile.json: Speaker: AudioSource.clip: ", "no sound \"Hum\"", "(a FIFO)"}},
        HostileData{"MissingSprite",
                    OBJECT(R"({"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "ghost"}]})"), {}, {},
                    {"hostile.json: Ghost: SpriteRenderer.sprite: ", "no sprite \"ghost\""}},
        HostileData{"MissingSpriteInARecord",
                    OBJECT(R"({"name": "Pickup", "components": [{"type": "WeaponPickUp", "weapon": "Gun"}]})"),
                    {{"records/Gun.json", R"({"type": "Weapon", "fields": {"IconWeapon": "gun_icon"}})"}}, {},
                    {"hostile.json: Pickup: WeaponPickUp.weapon: ", "Gun.json: Gun: Weapon.IconWeapon: no sprite \"gun_icon\""}},
        HostileData{"MissingSpriteInAList",
                    OBJECT(R"({"name": "Pickup", "components": [{"type": "WeaponPickUp", "weapon": "Gun"}]})"),
                    {{"sprites/one.svg", "<svg/>"}, {"records/Gun.json", R"({"type": "Weapon", "fields": {"btnUltWp": ["one", "two"]}})"}}, {},
                    {"Weapon.btnUltWp: no sprite \"two\""}},
        HostileData{"MissingPhysicsSettings", OBJECT(R"({"name": "Plain"})"), {}, {{"physics.json", Stand::Missing}},
                    {"physics.json: cannot open the file"}},
        HostileData{"BrokenPhysicsSettings", OBJECT(R"({"name": "Plain"})"),
                    {{"physics.json", "{\"layers\": {\"Player\": 8,}}"}}, {},
                    {"physics.json: line 1, column ", "syntax error"}},
        HostileData{"PhysicsSettingsAreAFifo", OBJECT(R"({"name": "Plain"})"), {}, {{"physics.json", Stand::Fifo}},
                    {"physics.json: not a regular file (a FIFO)"}}),
    [](const ::testing::TestParamInfo<HostileData>& info) { return std::string(info.param.name); });
// clang-format on

#undef OBJECT

}  // namespace
}  // namespace emberfall
