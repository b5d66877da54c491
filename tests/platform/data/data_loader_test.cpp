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

struct ProbeTypes {
  ProbeTypes() {
    test::RegisterProbeTypes();
    Probe::Reset();
  }
};

constexpr const char* kRig =
    R"({"name": "Rig", "components": [{"type": "Probe", "value": 1, "target": {"ref": "Arm"}}],
  "children": [{"name": "Arm", "components": [{"type": "Probe"}]}]})";
constexpr const char* kSpark = R"({"name": "Spark", "components": [{"type": "Probe"}]})";
constexpr const char* kBlue = R"({"type": "ProbeRecord", "fields": {"damage": 4}})";

class DataLoaderTest : public ::testing::Test {
 protected:
  DataLoaderTest() {
    data_.Write("templates/Rig.json", kRig);
    data_.Write("templates/Spark.json", kSpark);
    data_.Write("records/Blue.json", kBlue);
    world_.set_data(&loader_);
  }
  ~DataLoaderTest() override { Probe::Reset(); }

  ProbeTypes types_;
  TempDataDir data_;
  DataLoader loader_{data_.path()};
  World world_;
};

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
  int value_at_creation = -1;
  Probe::On("Player.create", [&](Probe& p) { value_at_creation = p.value; });
  ASSERT_TRUE(loader_.LoadSceneFile(world_, scene)) << loader_.last_error();
  EXPECT_EQ(value_at_creation, 7) << "fields are set before the creation step";

  GameObject* player = world_.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->layer(), 8);
  EXPECT_EQ(player->transform().local_position(), Vec3(1, 2, 0));
  EXPECT_NEAR(ZDegrees(player->transform().local_rotation()), 90, 1e-4);
  EXPECT_EQ(player->transform().local_scale(), Vec3(2, 3, 1));
  const Probe* p = player->Get<Probe>();
  EXPECT_EQ(p->value, 7);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->text, "hi");
  GameObject* gun = player->world().Roots()[1];
  ASSERT_EQ(gun->name(), "Gun");
  EXPECT_FALSE(gun->active_self());
  EXPECT_EQ(p->target.get(), gun);
  EXPECT_EQ(p->peer.get(), gun->FindChild("Muzzle")->Get<Probe>());
  ASSERT_EQ(p->targets.size(), 3u);
  EXPECT_EQ(p->targets[0].get(), player);
  EXPECT_EQ(p->targets[1].get(), loader_.Template(world_, "Spark"));
  EXPECT_FALSE(p->targets[2]);
  ASSERT_NE(p->record, nullptr);
  EXPECT_EQ(p->record->damage, 4);
  EXPECT_EQ(p->record, loader_.FindRecord("Blue")) << "records are loaded once and shared";

  GameObject* rig = world_.Roots()[2];
  ASSERT_EQ(rig->name(), "Rig A") << "roots in creation order";
  EXPECT_FALSE(rig->is_template());
  EXPECT_EQ(rig->transform().local_position(), Vec3(4, 0, 0));
  EXPECT_EQ(rig->Get<Probe>()->value, 11);
  EXPECT_EQ(rig->Get<Probe>()->target.get(), rig->FindChild("Arm"))
      << "the template's own reference, remapped";
  EXPECT_EQ(rig->FindChild("Arm")->Get<Probe>()->target.get(), player);
  EXPECT_EQ(loader_.Template(world_, "Rig")->Get<Probe>()->value, 1) << "the template keeps its values";
}

TEST_F(DataLoaderTest, SceneByBuildIndexAndAMissingIndex) {
  data_.Write("scenes/index.json", R"({"scenes": ["a.json"]})");
  data_.Write("scenes/a.json", R"({"objects": [{"name": "Only"}]})");
  ASSERT_TRUE(world_.LoadSceneNow(0));
  EXPECT_EQ(world_.scene_index(), 0);
  EXPECT_NE(world_.FindByName("Only"), nullptr);
  test::LogCapture log;
  EXPECT_FALSE(world_.LoadSceneNow(1));
  EXPECT_TRUE(world_.scene_load_failed());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("no scene with build index 1"), std::string::npos) << log.errors()[0];
}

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
  DataLoader loader(data_.path());
  {
    World first;
    ASSERT_NE(loader.Template(first, "Spark"), nullptr);
  }
  World second;
  const size_t before = second.object_count();
  GameObject* spark = loader.Template(second, "Spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(second.object_count(), before + 1) << "loaded into the new world";
  EXPECT_EQ(&spark->world(), &second);
  GameObject* copy = second.Spawn(*spark);
  EXPECT_NE(copy->Get<Probe>(), nullptr);
}

// ---- scene variants ----

constexpr const char* kBaseScene = R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [{"type": "Probe", "value": 5, "speed": 2}]},
    {"name": "Spawner", "children": [{"name": "Gate", "components": [{"type": "Probe", "value": 1}]}]}
  ]})";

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

TEST_F(DataLoaderTest, AnErrorInsideTheBaseNamesTheBaseFileAndLoadsNothing) {
  const std::string base = data_.Write(
      "scenes/base.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "x"}]}]})");
  const std::string scene =
      data_.Write("scenes/v.json", R"({"base": "base.json", "objects": [{"name": "B"}]})");
  test::LogCapture log;
  EXPECT_FALSE(loader_.LoadSceneFile(world_, scene));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text.rfind(base + ": A: Probe.speed: expected a number", 0), 0u)
      << log.lines()[0].text;
  EXPECT_TRUE(world_.Roots().empty());
}

// ---- bad files ----

struct BadFile {
  const char* name;
  const char* scene;                                       // scenes/bad.json
  std::vector<std::pair<const char*, const char*>> extra;  // other files it needs
  std::vector<const char*> expected;                       // parts of the one error line
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public DataLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, GivesOneErrorLineAndLoadsNothing) {
  const BadFile& c = GetParam();
  for (auto& [path, text] : c.extra) data_.Write(path, text);
  const std::string scene = data_.Write("scenes/bad.json", c.scene);
  // Templates the file may rightly use are loaded beforehand, so that the count below is the scene's.
  loader_.Template(world_, "Rig");
  world_.CreateObject("Bystander");
  const size_t objects = world_.object_count();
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
  EXPECT_EQ(world_.FindFirst<Probe>(), nullptr);
  EXPECT_TRUE(Probe::Log().empty()) << "no behaviour of the bad file was created";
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

#undef SCENE

TEST_F(DataLoaderTest, FailedSceneLoadLeavesTheLoaderUsable) {
  const std::string bad =
      data_.Write("scenes/bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  const std::string good = data_.Write("scenes/good.json", R"({"objects": [{"template": "Rig"}]})");
  {
    test::LogCapture quiet;
    EXPECT_FALSE(loader_.LoadSceneFile(world_, bad));
  }
  ASSERT_TRUE(loader_.LoadSceneFile(world_, good));
  EXPECT_EQ(world_.Roots().size(), 1u);
}

}  // namespace
}  // namespace emberfall
