// The tiled floor: built through the loader, it gives the same objects as the same floor placed
// tile by tile, entering the scene where the floor is; fields set by a variant count; it builds
// once, when its object is first active.

#include "platform/render/tiled_floor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/data/field_io.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {
namespace {

using nlohmann::json;

/// The scene files of one test and the sprites they name, in a temporary folder removed
/// afterwards.
class SceneFolder {
 public:
  SceneFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-floor-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    // The sprites the scenes name, for a loader that checks that they exist.
    std::filesystem::create_directories(path_ + "/sprites");
    for (const char* name : {"floor_tile", "mark"})
      std::ofstream(path_ + "/sprites/" + name + ".svg", std::ios::binary)
          << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"/>)";
  }
  ~SceneFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const json& scene) const {
    const std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << scene.dump(1);
    return full;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Everything the scene shows of an object tree, in order, leaving out the TiledFloor that
/// built the tiles: names, tags, layers, poses and every declared field of every component.
json Describe(GameObject& o) {
  const Transform& t = o.transform();
  const Vec3 p = t.local_position(), s = t.local_scale();
  const Quat r = t.local_rotation();
  json out = {{"name", o.name()},
              {"tag", o.tag()},
              {"layer", o.layer()},
              {"active", o.active_self()},
              {"pose", {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z}}};
  for (auto& c : o.components()) {
    if (c->type().name == "TiledFloor") continue;
    json fields = json::object();
    FieldList list;
    c->Fields(list);
    for (const Field& f : list.fields()) fields[f.name] = DumpField(f);
    out["components"].push_back({{"type", c->type().name}, {"fields", fields}});
  }
  for (GameObject* child : o.children()) out["children"].push_back(Describe(*child));
  return out;
}

json DescribeScene(World& world) {
  json out = json::array();
  for (GameObject* root : world.Roots()) out.push_back(Describe(*root));
  return out;
}

json Sprite(const std::string& name, Vec2 at) {
  return {{"name", name},
          {"position", {at.x, at.y}},
          {"components", {{{"type", "SpriteRenderer"}, {"sprite", "mark"}, {"sortingLayer", 1}}}}};
}

json Floor(json tiled_floor) {
  tiled_floor["type"] = "TiledFloor";
  return {{"name", "Floor"}, {"position", {10, 20}}, {"components", {tiled_floor}}};
}

class TiledFloorTest : public ::testing::Test {
 protected:
  TiledFloorTest() {
    static const bool registered = [] {
      RegisterPlatformTypes(TypeRegistry::Get());
      return true;
    }();
    (void)registered;
  }

  /// Loads a scene file into a fresh world; false when the load failed.
  bool Load(const std::string& path) {
    world_ = std::make_unique<World>();
    return loader_.LoadSceneFile(*world_, path);
  }
  GameObject& FloorObject() { return *world_->FindByName("Floor"); }

  SceneFolder folder_;
  DataLoader loader_{folder_.path()};
  std::unique_ptr<World> world_;
};

TEST_F(TiledFloorTest, BuildsTheObjectsOfTheSameFloorPlacedTileByTile) {
  // Three columns and two rows of 2 x 1.5 tiles, 2.5 apart across and 1.5 up, between two
  // other objects: the tiles are named by column, then row, and made column by column, each
  // tinted with the floor's colour.
  json tiles = json::array();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r)
      tiles.push_back({{"name", "Tile " + std::to_string(c) + " " + std::to_string(r)},
                       {"position", {-2 + c * 2.5, -1 + r * 1.5}},
                       {"components",
                        {{{"type", "SpriteRenderer"},
                          {"sprite", "floor_tile"},
                          {"size", {2, 1.5}},
                          {"color", "#6080C0"},
                          {"sortingLayer", 1},
                          {"sortingOrder", -3}}}}});
  const json placed = {{"objects",
                        {Sprite("Before", {0, 0}),
                         {{"name", "Floor"}, {"position", {10, 20}}, {"children", tiles}},
                         Sprite("After", {1, 1})}}};
  const json tiled = {{"objects",
                       {Sprite("Before", {0, 0}),
                        Floor({{"sprite", "floor_tile"},
                               {"size", {2, 1.5}},
                               {"spacing", {2.5, 1.5}},
                               {"columns", 3},
                               {"rows", 2},
                               {"origin", {-2, -1}},
                               {"color", "#6080C0"},
                               {"sortingLayer", 1},
                               {"sortingOrder", -3}}),
                        Sprite("After", {1, 1})}}};

  ASSERT_TRUE(Load(folder_.Write("placed.json", placed))) << loader_.last_error();
  const json expected = DescribeScene(*world_);
  ASSERT_TRUE(Load(folder_.Write("tiled.json", tiled))) << loader_.last_error();
  EXPECT_EQ(DescribeScene(*world_).dump(1), expected.dump(1));
  EXPECT_EQ(FloorObject().children().size(), 6u);

  // Drawn in entry order among equal sorting keys: the tiles entered the scene before "After",
  // as the placed ones did, not once the whole file was in. Live components of a type are
  // found in entry order.
  auto* first = world_->FindFirst<SpriteRenderer>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->game_object().name(), "Before");
  world_->Destroy(&first->game_object());
  first = world_->FindFirst<SpriteRenderer>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->game_object().Path(), "Floor/Tile 0 0");
}

TEST_F(TiledFloorTest, AVariantsFieldsCountBeforeTheTilesAreBuilt) {
  folder_.Write("base.json", {{"objects", {Floor({{"sprite", "floor_tile"}, {"columns", 2}, {"rows", 2}})}}});
  const std::string variant = folder_.Write(
      "wide.json",
      {{"base", "base.json"}, {"set", {{"Floor", {{"TiledFloor", {{"columns", 4}, {"rows", 1}}}}}}}});
  ASSERT_TRUE(Load(variant)) << loader_.last_error();
  std::vector<std::string> names;
  for (GameObject* tile : FloorObject().children()) names.push_back(tile->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Tile 0 0", "Tile 1 0", "Tile 2 0", "Tile 3 0"}));
  EXPECT_EQ(FloorObject().children()[3]->transform().local_position(), Vec3(3, 0, 0))
      << "spacing 1 by default";
}

TEST_F(TiledFloorTest, AnInactiveFloorBuildsWhenFirstActivatedAndOnlyThen) {
  json floor = Floor({{"sprite", "floor_tile"}, {"columns", 2}, {"rows", 3}});
  floor["active"] = false;
  ASSERT_TRUE(Load(folder_.Write("dark.json", {{"objects", {floor}}}))) << loader_.last_error();
  GameObject* object = nullptr;
  for (GameObject* root : world_->Roots()) object = root;
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->children().empty());
  object->SetActive(true);
  EXPECT_EQ(object->children().size(), 6u);
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(object->children().size(), 6u) << "built once";
  EXPECT_EQ(world_->FindAllWithTag("Untagged").size(), 7u);
}

TEST_F(TiledFloorTest, AFloorMadeInCodeBuildsWhenAsked) {
  world_ = std::make_unique<World>();
  GameObject* object = world_->CreateObject("Floor");
  auto* floor = object->Add<TiledFloor>();
  EXPECT_TRUE(object->children().empty()) << "no fields yet, nothing built";
  floor->columns = 3;
  floor->rows = 1;
  floor->origin = {-1, 5};
  floor->Build();
  floor->Build();
  ASSERT_EQ(object->children().size(), 3u);
  EXPECT_EQ(object->children()[2]->transform().position(), Vec3(1, 5, 0));
}

}  // namespace
}  // namespace emberfall
