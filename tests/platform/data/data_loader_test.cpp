// The data loader: scene files with templates, references and records, and the one error line
// (with nothing half-loaded left behind) for each kind of bad file.

#include "platform/data/data_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "support/probe_behaviour.h"

namespace emberfall {
namespace {

using test::Probe;
using test::ProbeRecord;
using test::TempDataDir;

// Tests write small JSON files into a temporary data folder, load them through a DataLoader into a
// World, then check the resulting objects or the captured log. The shared fixture supplies two
// templates, one record, the loader and the world, and Probe is the component whose fields,
// creation hooks and log show what a load did. Two parameterised suites derive from that fixture
// and run tables of bad files, comparing the world's object count before and after the failed
// load. Probe's state is static and outlives a test, so this struct registers the types and resets
// that state before the other fixture members are built.
struct ProbeTypes {
  ProbeTypes() {
    test::RegisterProbeTypes();
    Probe::Reset();
  }
};

// The root's reference to "Arm" is a path inside the template. A copy must point at its own Arm,
// not the template's, which the first test checks. The value 1 is the one a scene's "set"
// overrides there.
constexpr const char* kRig =
    R"({"name": "Rig", "components": [{"type": "Probe", "value": 1, "target": {"ref": "Arm"}}],
  "children": [{"name": "Arm", "components": [{"type": "Probe"}]}]})";
constexpr const char* kSpark = R"({"name": "Spark", "components": [{"type": "Probe"}]})";
constexpr const char* kBlue = R"({"type": "ProbeRecord", "fields": {"damage": 4}})";

// Each test gets a fresh folder, loader and world, with Rig, Spark and Blue already on disk.
// Nothing is loaded here: templates and records are read when a scene or a test first asks for
// them.
class DataLoaderTest : public ::testing::Test {
 protected:
  DataLoaderTest() {
    data_.Write("templates/Rig.json", kRig);
    data_.Write("templates/Spark.json", kSpark);
    data_.Write("records/Blue.json", kBlue);
    // Tests that load by build index call only the world, so it must be given the loader that
    // reads the scene list.
    world_.set_data(&loader_);
  }
  // This body runs before the members are destroyed, so Probe is reset while the world still
  // exists. A hook that captured a test's local by reference must not outlast that test.
  ~DataLoaderTest() override { Probe::Reset(); }

  // Declaration order matters. The types are registered first, the folder must exist before
  // loader_ takes its path, and world_ comes last so that it is destroyed first, while the loader
  // it points to is still alive.
  ProbeTypes types_;
  TempDataDir data_;
  DataLoader loader_{data_.path()};
  World world_;
};

// Player refers to Gun and Gun/Muzzle, which stand later in the file, so references can be
// resolved only once the scene's objects exist. The one scene also covers a reference to itself, a
// template used as a field value, a null list entry and a template copy with changes.
TEST_F(DataLoaderTest, SceneFileSetsObjectsFieldsReferencesTemplatesAndRecords) {
  const std::string scene = data_.Write("scenes/level.json", R"({"objects": [
    {"name": "Player", "tag": "Player", "layer": 8, "position": [1, 2], "rotation": 90, "scale": [2, 3],
     "components": [{"type": "Probe", "value": 7, "speed": 1.5, "text": "hi",
                     "target": {"ref": "Gun"}, "peer": {"ref": "Gun/Muzzle"},
                     "targets": [{"ref": "Player"}, {"template": "Spark"}, null], "record": "Blue"}]},
    {"name": "Gun", "active": false, "children": [{"name": "Muzzle", "components": [{"type": "Probe"}]}]},
    {"template": "Rig", "name": "Rig A", "position": [4, 0],
     "set": {".": {"Probe": {"value": 11}}, "Arm": {"Probe": {"target": {"ref": "Player"}}}}}
  ]})");
  // If the hook never ran, -1 would remain and the check for 7 would fail. The hook is keyed by
  // object name and step, here "Player.create".
  int value_at_creation = -1;
  Probe::On("Player.create", [&](Probe& p) { value_at_creation = p.value; });
  ASSERT_TRUE(loader_.LoadSceneFile(world_, scene)) << loader_.last_error();
  EXPECT_EQ(value_at_creation, 7) << "fields are set before the creation step";

  GameObject* player = world_.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->layer(), 8);
  // Two numbers are enough for a position or scale: the missing z becomes 0 for position and 1 for
  // scale. A single rotation number is degrees about z, compared with a tolerance because it is
  // stored as a rotation and converted back.
  EXPECT_EQ(player->transform().local_position(), Vec3(1, 2, 0));
  EXPECT_NEAR(ZDegrees(player->transform().local_rotation()), 90, 1e-4);
  EXPECT_EQ(player->transform().local_scale(), Vec3(2, 3, 1));
  const Probe* p = player->Get<Probe>();
  EXPECT_EQ(p->value, 7);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->text, "hi");
  // Roots follow the order of the file: Player is 0, Gun 1, Rig A 2. Gun is inactive and must
  // still be listed.
  GameObject* gun = player->world().Roots()[1];
  ASSERT_EQ(gun->name(), "Gun");
  EXPECT_FALSE(gun->active_self());
  EXPECT_EQ(p->target.get(), gun);
  // The same kind of path gives different results by field type: target receives the object
  // itself, while peer receives the Probe component found on the object at that path.
  EXPECT_EQ(p->peer.get(), gun->FindChild("Muzzle")->Get<Probe>());
  // The null entry keeps its place as an empty reference, so the list has three elements, not two.
  ASSERT_EQ(p->targets.size(), 3u);
  EXPECT_EQ(p->targets[0].get(), player);
  // A template named in a field gives the loader's one cached template, not a new copy of it.
  EXPECT_EQ(p->targets[1].get(), loader_.Template(world_, "Spark"));
  EXPECT_FALSE(p->targets[2]);
  ASSERT_NE(p->record, nullptr);
  EXPECT_EQ(p->record->damage, 4);
  EXPECT_EQ(p->record, loader_.FindRecord("Blue")) << "records are loaded once and shared";

  // The Spark and Rig templates were loaded into this same world along the way, yet they don't
  // shift the root positions.
  GameObject* rig = world_.Roots()[2];
  ASSERT_EQ(rig->name(), "Rig A") << "roots in creation order";
  EXPECT_FALSE(rig->is_template());
  EXPECT_EQ(rig->transform().local_position(), Vec3(4, 0, 0));
  // In "set", the key "." means the root of the copy and other keys are child paths. Here 11
  // replaces the template's 1 on the copy only.
  EXPECT_EQ(rig->Get<Probe>()->value, 11);
  EXPECT_EQ(rig->Get<Probe>()->target.get(), rig->FindChild("Arm"))
      << "the template's own reference, remapped";
  // A reference inside "set" is looked up in the scene, so it can reach Player, which the template
  // knows nothing about.
  EXPECT_EQ(rig->FindChild("Arm")->Get<Probe>()->target.get(), player);
  EXPECT_EQ(loader_.Template(world_, "Rig")->Get<Probe>()->value, 1) << "the template keeps its values";
}

// A build index is a position in the list in scenes/index.json. With one entry, 0 loads a.json and
// 1 is past the end, which must return false, set the failure flag and log one error.
TEST_F(DataLoaderTest, SceneByBuildIndexAndAMissingIndex) {
  data_.Write("scenes/index.json", R"({"scenes": ["a.json"]})");
  data_.Write("scenes/a.json", R"({"objects": [{"name": "Only"}]})");
  ASSERT_TRUE(world_.LoadSceneNow(0));
  EXPECT_EQ(world_.scene_index(), 0);
  EXPECT_NE(world_.FindByName("Only"), nullptr);
  // Capture starts after the successful load, so the single expected error can come only from the
  // second call.
  test::LogCapture log;
  EXPECT_FALSE(world_.LoadSceneNow(1));
  EXPECT_TRUE(world_.scene_load_failed());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("no scene with build index 1"), std::string::npos) << log.errors()[0];
}

// The first FindRecord reads Blue.json with damage 4. The second returns the same object, where
// damage becomes 40, and the scene load must then share that object instead of reading the file
// again. The cast is valid because the file's type is ProbeRecord.
TEST_F(DataLoaderTest, RecordChangedAtRunTimeIsSeenByEveryLaterLoad) {
  loader_.FindRecord("Blue");
  static_cast<ProbeRecord*>(loader_.FindRecord("Blue"))->damage = 40;
  const std::string scene = data_.Write("scenes/s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "record": "Blue"}]}]})");
  ASSERT_TRUE(loader_.LoadSceneFile(world_, scene));
  EXPECT_EQ(world_.FindByName("A")->Get<Probe>()->record->damage, 40);
}

// The loader caches templates per world; a world that has gone must not leave its templates behind.
TEST_F(DataLoaderTest, TemplateCacheOutlivesAWorld) {
  // A separate loader is used here, so its cache holds nothing but what this test puts in it.
  DataLoader loader(data_.path());
  {
    World first;
    ASSERT_NE(loader.Template(first, "Spark"), nullptr);
  }
  // The first world is gone by now, and this one may even occupy the same address. A cache that
  // told worlds apart by address alone could then hand back a pointer to a destroyed template.
  World second;
  const size_t before = second.object_count();
  GameObject* spark = loader.Template(second, "Spark");
  ASSERT_NE(spark, nullptr);
  // Spark is a single object without children, so a real load adds exactly one. An unchanged count
  // would mean the old cached pointer was returned.
  EXPECT_EQ(second.object_count(), before + 1) << "loaded into the new world";
  EXPECT_EQ(&spark->world(), &second);
  // Copying reads the template's components, which shows that the pointer leads to a live object.
  GameObject* copy = second.Spawn(*spark);
  EXPECT_NE(copy->Get<Probe>(), nullptr);
}

// ---- scene variants ----

constexpr const char* kBaseScene = R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [{"type": "Probe", "value": 5, "speed": 2}]},
    {"name": "Spawner", "children": [{"name": "Gate", "components": [{"type": "Probe", "value": 1}]}]}
  ]})";

// The chain is stress.json on middle.json on base.json. Player's value goes from 5 to 6 in the
// middle file and its speed from 2 to 9 in the outer one, so each layer changes only the fields it
// names. Extra and Gate refer to each other, which works only if references are resolved after the
// objects of all layers exist.
TEST_F(DataLoaderTest, VariantBuildsItsBaseThenItsOwnObjectsThenItsChanges) {
  data_.Write("scenes/base.json", kBaseScene);
  data_.Write("scenes/middle.json", R"({"base": "base.json", "set": {"Player": {"Probe": {"value": 6}}}})");
  const std::string scene = data_.Write("scenes/stress.json", R"({"base": "middle.json",
    "objects": [{"name": "Extra", "components": [{"type": "Probe", "target": {"ref": "Spawner/Gate"}}]}],
    "set": {"Spawner/Gate": {"Probe": {"value": 300, "target": {"ref": "Extra"}}},
            "Player": {"Probe": {"speed": 9}}}})");
  int value_at_creation = -1;
  Probe::On("Gate.create", [&](Probe& p) { value_at_creation = p.value; });
  ASSERT_TRUE(loader_.LoadSceneFile(world_, scene)) << loader_.last_error();

  // Two roots come from the base and one from the variant. Gate is a child of Spawner and so isn't
  // counted.
  ASSERT_EQ(world_.Roots().size(), 3u);
  EXPECT_EQ(world_.Roots()[0]->name(), "Player") << "the base's objects come first";
  EXPECT_EQ(world_.Roots()[2]->name(), "Extra");
  const Probe* player = world_.Roots()[0]->Get<Probe>();
  EXPECT_EQ(player->value, 6) << "the middle file's change stays";
  EXPECT_FLOAT_EQ(player->speed, 9) << "the outer file's change wins";
  GameObject* gate = world_.Roots()[1]->FindChild("Gate");
  EXPECT_EQ(value_at_creation, 300) << "changes are made before the creation step";
  EXPECT_EQ(gate->Get<Probe>()->target.get(), world_.Roots()[2])
      << "a change may refer to the variant's objects";
  EXPECT_EQ(world_.Roots()[2]->Get<Probe>()->target.get(), gate) << "and its objects to the base's";
}

// The fault lies one file below the one being loaded. The line must begin with the base's path,
// and neither A from the base nor B from the variant may remain.
TEST_F(DataLoaderTest, AnErrorInsideTheBaseNamesTheBaseFileAndLoadsNothing) {
  const std::string base = data_.Write(
      "scenes/base.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "x"}]}]})");
  const std::string scene =
      data_.Write("scenes/v.json", R"({"base": "base.json", "objects": [{"name": "B"}]})");
  test::LogCapture log;
  EXPECT_FALSE(loader_.LoadSceneFile(world_, scene));
  ASSERT_EQ(log.lines().size(), 1u);
  // Calling rfind with position 0 can match only at the very start, so a result of 0 means "starts
  // with". The text shows the shape of a message: file, object path, component and field, then the
  // reason.
  EXPECT_EQ(log.lines()[0].text.rfind(base + ": A: Probe.speed: expected a number", 0), 0u)
      << log.lines()[0].text;
  EXPECT_TRUE(world_.Roots().empty());
}

// ---- bad files ----

struct BadFile {
  // This becomes part of the test's name, so it must be unique in the table and use only
  // characters GoogleTest accepts there, with no spaces or dashes.
  const char* name;
  const char* scene;                                       // scenes/bad.json
  std::vector<std::pair<const char*, const char*>> extra;  // other files it needs
  // Each part is searched for on its own, so their order in the line isn't checked.
  std::vector<const char*> expected;                       // parts of the one error line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BadFileTest : public DataLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, GivesOneErrorLineAndLoadsNothing) {
  const BadFile& c = GetParam();
  for (auto& [path, text] : c.extra) data_.Write(path, text);
  const std::string scene = data_.Write("scenes/bad.json", c.scene);
  // Templates the file may rightly use are loaded beforehand, so that the count below is the scene's.
  loader_.Template(world_, "Rig");
  // An object that was there before the load must survive its failure. It is the one root expected
  // at the end.
  world_.CreateObject("Bystander");
  const size_t objects = world_.object_count();
  // Cleared after the setup, so that whatever the log holds later comes from the failed load or
  // the frame after it.
  Probe::Log().clear();

  test::LogCapture log;
  EXPECT_FALSE(loader_.LoadSceneFile(world_, scene));
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.rfind(scene, 0), 0u) << "starts with the file: " << line;
  for (const char* part : c.expected)
    EXPECT_NE(line.find(part), std::string::npos) << "\"" << part << "\" in " << line;
  EXPECT_EQ(loader_.last_error(), line);

  EXPECT_EQ(world_.object_count(), objects) << "nothing half-loaded stays";
  EXPECT_EQ(world_.Roots().size(), 1u);
  // The Rig template is loaded and carries Probes, so this also relies on the search passing over
  // templates.
  EXPECT_EQ(world_.FindFirst<Probe>(), nullptr);
  EXPECT_TRUE(Probe::Log().empty()) << "no behaviour of the bad file was created";
  // One frame is run in case a creation step was queued by the failed load and would only show up
  // now.
  world_.Frame(1.0f / 60);
  EXPECT_TRUE(Probe::Log().empty());
}

// Each bad scene holds a good object before the bad one.
#define SCENE(...)  \
  "{\"objects\": [" \
  R"({"name": "Good", "components": [{"type": "Probe"}]}, )" __VA_ARGS__ "]}"

INSTANTIATE_TEST_SUITE_P(
    Rows, BadFileTest,
    ::testing::Values(
        BadFile{"SyntaxError",
                "{\"objects\": [\n  {\"name\": \"Good\"},\n  {\"name\": \"Bad\",, }\n]}",
                {},
                {"line 3, column 18", "syntax error"}},
        BadFile{
            "UnknownComponentType",
            SCENE(
                R"({"name": "Enemy", "children": [{"name": "Body", "components": [{"type": "NoSuchType"}]}]})"),
            {},
            {": Enemy/Body: ", "NoSuchType", "unknown component type"}},
        BadFile{
            "UnknownField",
            SCENE(
                R"({"name": "Enemy", "children": [{"name": "Body", "components": [{"type": "Probe", "valeu": 3}]}]})"),
            {},
            {": Enemy/Body: ", "Probe.valeu", "unknown field"}},
        BadFile{"WrongValueType",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "value": "ten"}]})"),
                {},
                {": Enemy: ", "Probe.value", "expected a whole number", "\"ten\""}},
        BadFile{"FractionForAWholeNumber",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "value": 2.5}]})"),
                {},
                {": Enemy: ", "Probe.value", "expected a whole number"}},
        BadFile{"WholeNumberOutOfRange",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "value": 3000000000}]})"),
                {},
                {": Enemy: ", "Probe.value", "expected a whole number"}},
        BadFile{"ListForANumber",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "speed": [1]}]})"),
                {},
                {": Enemy: ", "Probe.speed", "expected a number"}},
        BadFile{
            "ReferenceToNothing",
            SCENE(
                R"({"name": "Enemy", "components": [{"type": "Probe", "target": {"ref": "Nowhere/Gun"}}]})"),
            {},
            {": Enemy: ", "Probe.target", "no object at \"Nowhere/Gun\""}},
        BadFile{
            "ReferenceToAnObjectWithoutTheComponent",
            SCENE(
                R"({"name": "Plain"}, {"name": "Enemy", "components": [{"type": "Probe", "peer": {"ref": "Plain"}}]})"),
            {},
            {": Enemy: ", "Probe.peer", "\"Plain\" has no component"}},
        BadFile{"UnknownTemplateAsAnObject",
                SCENE(R"({"name": "Room", "children": [{"template": "NoSuchTemplate", "name": "Rig B"}]})"),
                {},
                {": Room/Rig B: ", "template", "NoSuchTemplate"}},
        BadFile{
            "UnknownTemplateInAField",
            SCENE(
                R"({"name": "Enemy", "components": [{"type": "Probe", "target": {"template": "NoSuchTemplate"}}]})"),
            {},
            {": Enemy: ", "Probe.target", "NoSuchTemplate"}},
        BadFile{
            "BadFieldInsideATemplate",
            SCENE(R"({"template": "Broken", "name": "Broken 1"})"),
            {{"templates/Broken.json",
              R"({"name": "Broken", "children": [{"name": "Arm", "components": [{"type": "Probe", "speed": "fast"}]}]})"}},
            {": Broken 1: ", "Broken.json: Broken/Arm: Probe.speed: expected a number"}},
        BadFile{"SetOnAMissingChild",
                SCENE(R"({"template": "Rig", "name": "Rig C", "set": {"Leg": {"Probe": {"value": 2}}}})"),
                {},
                {": Rig C: ", "set", "no child \"Leg\""}},
        BadFile{"RecordOfAnUnknownType",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "record": "Odd"}]})"),
                {{"records/Odd.json", R"({"type": "NoSuchRecordType", "fields": {}})"}},
                {": Enemy: ", "Probe.record", "Odd.json", "unknown record type \"NoSuchRecordType\""}},
        BadFile{"MissingRecord",
                SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "record": "Nothing"}]})"),
                {},
                {": Enemy: ", "Probe.record", "Nothing.json", "cannot open"}},
        BadFile{"VariantChangesAMissingObject",
                R"({"base": "base.json", "set": {"Spawner/Nothing": {"Probe": {"value": 2}}}})",
                {{"scenes/base.json", kBaseScene}},
                {": (top): set: ", "no object \"Spawner/Nothing\""}},
        BadFile{"VariantChangesAMissingComponent",
                R"({"base": "base.json", "set": {"Spawner": {"Probe": {"value": 2}}}})",
                {{"scenes/base.json", kBaseScene}},
                {": Spawner: ", "Probe", "no such component"}},
        BadFile{"VariantSetsAnUnknownField",
                R"({"base": "base.json", "set": {"Player": {"Probe": {"valeu": 2}}}})",
                {{"scenes/base.json", kBaseScene}},
                {": Player: ", "Probe.valeu", "unknown field"}},
        BadFile{"VariantWithAMissingBase",
                R"({"base": "nothing.json"})",
                {},
                {": (top): base: ", "nothing.json: cannot open"}},
        BadFile{"VariantWithABaseThatIsNotAName",
                R"({"base": 3})",
                {},
                {": (top): base: ", "expected a scene file name"}},
        BadFile{"VariantsThatAreEachOthersBase",
                R"({"base": "loop.json"})",
                {{"scenes/loop.json", R"({"base": "bad.json"})"}},
                {": (top): base: ", "files deep"}},
        BadFile{"ChangesWithoutABase",
                R"({"objects": [{"name": "Good", "components": [{"type": "Probe"}]}],
                    "set": {"Good": {"Probe": {"value": 2}}}})",
                {},
                {": (top): set: ", "only a variant"}},
        BadFile{"UnknownObjectKey",
                SCENE(R"({"name": "Enemy", "colour": "red"})"),
                {},
                {": Enemy: ", "colour", "unknown key"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// ---- hostile files ----
// Files made to break the loader: numbers a float cannot hold, nesting deep enough to overflow
// the stack, files that are folders or FIFOs (a FIFO would block a plain read for ever), names of
// sprites and sounds that do not exist. Each fails the load with one line and loads nothing;
// the FIFO and folder cases return at once (ctest's timeout is the only clock).

enum class Stand { Fifo, Folder, Huge, EndlessDevice };

struct HostileFile {
  const char* name;
  // A std::string, unlike in BadFile, because the deeply nested scenes are built at run time.
  std::string scene;                                       // scenes/bad.json
  std::vector<std::pair<const char*, std::string>> files;  // other files it needs
  // These paths are made after the ordinary files are written and aren't loaded beforehand, so the
  // scene load is the first to meet them.
  std::vector<std::pair<const char*, Stand>> stand_ins;    // paths made odd
  std::vector<const char*> expected;                       // parts of the one error line
};

void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.name; }

/// An object `depth` objects deep, each the only child of the one before.
std::string NestedObject(const std::string& name, int depth) {
  // The closing text is put in front, since the innermost object closes first and, having no
  // children, closes differently. For name "Deep" and depth 2 the result is {"name": "Deep",
  // "children": [{"name": "1"}]}. The template row uses depth 31, which is within the limit of 32
  // by itself but becomes 33 under A and B.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open +=
        R"({"name": ")" + (i ? std::to_string(i) : name) + "\"" + (i + 1 < depth ? R"(, "children": [)" : "");
    close = (i + 1 < depth ? "]}" : "}") + close;
  }
  return open + close;
}

/// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
  // Unlike NestedObject this gives a whole scene, and even the innermost object has a children
  // list, an empty one. All closings are alike, so they can simply be appended.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"name": "N", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + close + "]}";
}

// The table's numbers each aim at one limit. 1e400 is too big for a double, so parsing fails and
// the message gives a line and column. 1e39 fits a double but not a float, whose largest value is
// about 3.4e38, so it fails later, with the object's path. Each nested object adds two JSON
// levels: 40 objects make 82 with the outer two, under the parser's 100, so they reach the limit
// of 32 objects instead, while 10000 objects stop in the parser.
class HostileFileTest : public DataLoaderTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileFileTest, GivesOneErrorLineAndLoadsNothing) {
  const HostileFile& c = GetParam();
  for (auto& [path, text] : c.files) data_.Write(path, text);
  for (auto& [path, stand] : c.stand_ins) {
    if (stand == Stand::Fifo) data_.MakeFifo(path);
    if (stand == Stand::Folder) data_.MakeFolder(path);
    // 17 << 20 is 17825792 bytes, just over the limit of 16777216. Resizing extends the empty file
    // without writing its contents.
    if (stand == Stand::Huge) std::filesystem::resize_file(data_.Write(path, ""), 17u << 20);  // sparse
    if (stand == Stand::EndlessDevice) {
      const std::filesystem::path full = std::filesystem::path(data_.path()) / path;
      // Nothing has been written at this path, so its folder may not exist yet, and creating the
      // link would then fail.
      std::filesystem::create_directories(full.parent_path());
      // Reading /dev/zero never reaches an end, so the loader has to look at the kind of file
      // behind the link before it reads.
      std::filesystem::create_symlink("/dev/zero", full);
    }
  }
  const std::string scene = data_.Write("scenes/bad.json", c.scene);
  // Good templates the file uses stay loaded; the count below is the scene's.
  for (auto& [path, text] : c.files)
    if (std::string_view(path).starts_with("templates/")) {
      // The Ghost template is itself bad and fails here. Its error is swallowed so that the
      // capture below sees one line, and the scene load must then fail again with the full reason.
      test::LogCapture quiet;
      // Templates are asked for by file name without folder or extension: "templates/Deep.json"
      // gives "Deep".
      loader_.Template(world_, std::filesystem::path(path).stem().string());
    }
  const size_t objects = world_.object_count();

  test::LogCapture log;
  EXPECT_FALSE(loader_.LoadSceneFile(world_, scene));
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.rfind(scene, 0), 0u) << "starts with the file: " << line;
  for (const char* part : c.expected)
    EXPECT_NE(line.find(part), std::string::npos) << "\"" << part << "\" in " << line;
  EXPECT_EQ(world_.object_count(), objects) << "nothing half-loaded stays";
  EXPECT_EQ(world_.FindFirst<Probe>(), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileFileTest,
    ::testing::Values(
        HostileFile{"NumberBeyondADouble",
                    "{\"objects\": [\n  {\"name\": \"Far\", \"position\": [1e400, 0]}]}", {}, {},
                    {": line 2, column ", "number overflow", "1e400"}},
        HostileFile{"PositionBeyondTheWorld",
                    SCENE(R"({"name": "Far", "position": [1e39, 0]})"), {}, {},
                    {": Far: position: ", "expected numbers from -100000 to 100000", "1e+39"}},
        HostileFile{"ScaleOutOfItsRange",
                    SCENE(R"({"name": "Big", "scale": 1e30})"), {}, {},
                    {": Big: scale: ", "expected numbers from -1000 to 1000"}},
        HostileFile{"FloatFieldBeyondAFloat",
                    SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "speed": 1e39}]})"), {}, {},
                    {": Enemy: ", "Probe.speed", "a float can hold", "1e+39"}},
        HostileFile{"FloatFieldOutsideItsDeclaredRange",
                    SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "radius": -1}]})"), {}, {},
                    {": Enemy: ", "Probe.radius", "expected a number from 0 to 10000", "got -1"}},
        HostileFile{"ChildrenTenThousandDeep", NestedChildren(10000), {}, {},
                    {": line 1, column ", "nested more than 100"}},
        HostileFile{"ObjectsNestedTooDeep", NestedChildren(40), {}, {},
                    {": N/N/N/", "objects nested more than 32 deep"}},
        HostileFile{"TemplateCopiesNestedTooDeep",
                    SCENE(R"({"name": "A", "children": [{"name": "B", "children": [{"template": "Deep"}]}]})"),
                    {{"templates/Deep.json", NestedObject("Deep", 31)}}, {},
                    {": A/B/Deep: template: ", "objects nested more than 32 deep"}},
        HostileFile{"TemplateIsAFifo",
                    SCENE(R"({"template": "Pipe", "name": "Pipe 1"})"), {}, {{"templates/Pipe.json", Stand::Fifo}},
                    {": Pipe 1: template: ", "Pipe.json: not a regular file (a FIFO)"}},
        HostileFile{"TemplateIsAFolder",
                    SCENE(R"({"template": "Room"})"), {}, {{"templates/Room.json", Stand::Folder}},
                    {": Room: template: ", "Room.json: not a regular file (a folder)"}},
        HostileFile{"TemplateIsAnEndlessDevice",
                    SCENE(R"({"template": "Zero"})"), {}, {{"templates/Zero.json", Stand::EndlessDevice}},
                    {": Zero: template: ", "Zero.json: not a regular file (a device)"}},
        HostileFile{"TemplateTooLarge",
                    SCENE(R"({"template": "Whale"})"), {}, {{"templates/Whale.json", Stand::Huge}},
                    {": Whale: template: ", "Whale.json: larger than 16777216 bytes"}},
        HostileFile{"RecordIsAFifo",
                    SCENE(R"({"name": "Enemy", "components": [{"type": "Probe", "record": "Pipe"}]})"), {},
                    {{"records/Pipe.json", Stand::Fifo}},
                    {": Enemy: ", "Probe.record", "Pipe.json: not a regular file (a FIFO)"}},
        HostileFile{"BaseSceneIsAFifo", R"({"base": "pipe.json"})", {}, {{"scenes/pipe.json", Stand::Fifo}},
                    {": (top): base: ", "pipe.json: not a regular file (a FIFO)"}},
        HostileFile{"MissingSprite",
                    SCENE(R"({"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "ghost"}]})"), {}, {},
                    {": Ghost: ", "SpriteRenderer.sprite", "no sprite \"ghost\"", "sprites/ghost.svg: cannot open the file"}},
        HostileFile{"SpriteIsAFolder",
                    SCENE(R"({"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "ghost"}]})"), {},
                    {{"sprites/ghost.svg", Stand::Folder}},
                    {": Ghost: ", "SpriteRenderer.sprite", "no sprite \"ghost\"", "not a regular file (a folder)"}},
        HostileFile{"MissingSound",
                    SCENE(R"({"name": "Speaker", "components": [{"type": "AudioSource", "clip": "hum"}]})"), {}, {},
                    {": Speaker: ", "AudioSource.clip", "no sound \"hum\"", "sounds/hum.sfx: cannot open the file"}},
        HostileFile{"SoundIsAFifo",
                    SCENE(R"({"name": "Speaker", "components": [{"type": "AudioSource", "clip": "hum"}]})"), {},
                    {{"sounds/hum.sfx", Stand::Fifo}},
                    {": Speaker: ", "AudioSource.clip", "no sound \"hum\"", "not a regular file (a FIFO)"}},
        HostileFile{"MissingSpriteInATemplate",
                    SCENE(R"({"template": "Ghost", "name": "Ghost 1"})"),
                    {{"templates/Ghost.json", R"({"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "ghost"}]})"}}, {},
                    {": Ghost 1: template: ", "Ghost.json: Ghost: SpriteRenderer.sprite: no sprite \"ghost\""}}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(DataLoaderTest, ObjectsNestedUpToTheLimitLoad) {
  // Exactly 32 deep is the last depth allowed. The root is the first of those objects and the path
  // starts below it, so the deepest one is 31 names down.
  ASSERT_TRUE(loader_.LoadSceneFile(world_, data_.Write("scenes/deep.json", NestedChildren(32))))
      << loader_.last_error();
  EXPECT_NE(world_.Roots()[0]->FindChild("N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N"),
            nullptr);
}

// A name maps to sprites/<name>.svg or sounds/<name>.sfx, so these two files are what the
// missing-file rows lack. A null sprite is accepted and means none, unlike a name that has no
// file.
TEST_F(DataLoaderTest, SpritesAndSoundsThatExistLoad) {
  data_.Write("sprites/ghost.svg", "<svg/>");
  data_.Write("sounds/hum.sfx", "[layer]\nlength 1\n");
  const std::string scene = data_.Write("scenes/good.json", R"({"objects": [
    {"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "ghost"},
                                     {"type": "AudioSource", "clip": "hum"}]},
    {"name": "Blank", "components": [{"type": "SpriteRenderer", "sprite": null}]}]})");
  ASSERT_TRUE(loader_.LoadSceneFile(world_, scene)) << loader_.last_error();
  EXPECT_EQ(world_.Roots().size(), 2u);
}

// The same loader and world are used for both loads. The good scene must not inherit an error or
// an object from the bad one, and it loads the Rig template for the first time.
TEST_F(DataLoaderTest, FailedSceneLoadLeavesTheLoaderUsable) {
  const std::string bad =
      data_.Write("scenes/bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  const std::string good = data_.Write("scenes/good.json", R"({"objects": [{"template": "Rig"}]})");
  {
    // The expected error stays out of the test output, and the capture ends before the good load.
    test::LogCapture quiet;
    EXPECT_FALSE(loader_.LoadSceneFile(world_, bad));
  }
  ASSERT_TRUE(loader_.LoadSceneFile(world_, good));
  EXPECT_EQ(world_.Roots().size(), 1u);
}

#undef SCENE

}  // namespace
}  // namespace emberfall
