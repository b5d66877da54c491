// The demo screen in its real scene: keys and buttons play their samples, the arrow keys page
// through the whole catalogue, the asset page lists every sprite and sound, and missing or
// broken assets show as red entries while the screen keeps running.

#include "presentation/sound_demo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "../support/game_world.h"
#include "platform/io/asset_check.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/text.h"
#include "presentation/audio_manager.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// The build index of the demo scene in the index the loader reads.
int DemoScene(DataLoader& loader) {
  const auto& files = loader.scene_files();
  return static_cast<int>(std::find(files.begin(), files.end(), "sound_demo.json") - files.begin());
}

class SoundDemoTest : public ::testing::Test {
 protected:
  void SetUp() override { EnableTrace("anim"); }

  /// Loads the demo scene and runs its first frame; `before_start` may change the scene first.
  SoundDemo* Load(const std::function<void()>& before_start = {}) {
    const int index = DemoScene(*game->loader);
    EXPECT_LT(index, game->loader->scene_count());
    EXPECT_TRUE(game->world->LoadSceneNow(index));
    if (before_start) before_start();
    game->Frames(1);
    demo = game->world->FindFirst<SoundDemo>();
    EXPECT_NE(demo, nullptr);
    return demo;
  }
  /// One frame in which `key` goes down.
  void Key(const std::string& key) {
    game->world->input().BeginFrame();
    game->world->input().PressKey(key);
    game->world->Frame(1 / 60.f);
    game->world->input().ReleaseKey(key);
  }
  /// The log lines from `from` on that start with `prefix`.
  std::vector<std::string> Lines(size_t from, const std::string& prefix) const {
    std::vector<std::string> out;
    for (size_t i = from; i < game->log.size(); ++i)
      if (game->log[i].rfind(prefix, 0) == 0) out.push_back(game->log[i]);
    return out;
  }

  std::unique_ptr<test::GameWorld> game = std::make_unique<test::GameWorld>();
  SoundDemo* demo = nullptr;
};

TEST_F(SoundDemoTest, EveryCatalogueSoundIsOnExactlyOneSlotAndTheKeysReachThemAll) {
  Load();
  AudioManager* catalogue = AudioManager::AuInstance.get();
  ASSERT_NE(catalogue, nullptr);
  ASSERT_EQ(catalogue->sounds.size(), 14u);
  ASSERT_EQ(demo->page_count(), 2);

  std::multiset<std::string> played;
  const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  for (int page = 0; page < demo->page_count(); ++page) {
    EXPECT_EQ(demo->page(), page);
    for (const char* key : keys) {
      const size_t from = game->log.size();
      Key(key);
      for (const std::string& line : Lines(from, "sound ")) played.insert(line.substr(6));
    }
    Key("Right");
  }
  EXPECT_EQ(demo->page(), 0) << "Right wraps round to the first page";
  std::multiset<std::string> expected;
  for (const Sound& s : catalogue->sounds) expected.insert(s.name);
  EXPECT_EQ(played, expected) << "each catalogue sound once, and nothing for the empty slots";
  Key("Left");
  EXPECT_EQ(demo->page(), 1) << "Left wraps round to the last page";
}

TEST_F(SoundDemoTest, AKeyPlaysItsSoundStartsItsAnimationAndNamesTheSample) {
  Load();
  // clang-format off
  struct Case { const char* key; const char* sound; const char* object; const char* trigger; };
  const Case cases[] = {
      {"1",        "ShootSenjataBiru", "Stage/Hero",      "Fire"},
      {"Keypad 4", "EffekSkillDash",   "Stage/Hero",      "Dash"},
      {"8",        "HitEnemy",         "Stage/Enemy",     "Death"},
      {"0",        "EffekSkillKebal1", "Stage/Shield",    "Shield"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const size_t from = game->log.size();
    Key(c.key);
    EXPECT_EQ(Lines(from, "sound "), std::vector<std::string>{std::string("sound ") + c.sound});
    EXPECT_EQ(Lines(from, "anim "),
              std::vector<std::string>{std::string("anim ") + c.object + " " + c.trigger});
    EXPECT_EQ(game->world->FindByName(fs::path(c.object).filename().string())->Get<Animator>()->current(),
              c.trigger);
    EXPECT_EQ(demo->sampleNameTxt->text, c.sound);
    EXPECT_EQ(demo->playlist()[demo->playing()].sample.sound, c.sound);
  }
}

TEST_F(SoundDemoTest, TheButtonsPlayTheSameSamplesAsTheKeysOfThePageShown) {
  Load();
  Key("Right");
  game->world->input().BeginFrame();
  game->world->input().PressButton("Slot2");
  game->world->Frame(1 / 60.f);
  game->Frames(1);  // the click reaches the behaviours' ticks in the next frame
  EXPECT_EQ(game->Count("sound " + demo->playlist()[11].sample.sound), 1);
  EXPECT_EQ(demo->playing(), 11);
  // Slots past the last sample are hidden, and their keys do nothing.
  EXPECT_FALSE(demo->slotButtons[4]->active_self());
  const size_t from = game->log.size();
  Key("5");
  EXPECT_TRUE(Lines(from, "sound ").empty());
  EXPECT_EQ(demo->playing(), 11);
}

TEST_F(SoundDemoTest, TheAssetPageListsEverySpriteAndSoundAndTabAndEscapeLeaveIt) {
  Load();
  Key("Tab");
  ASSERT_TRUE(demo->showing_assets());
  EXPECT_FALSE(demo->stage->active_in_hierarchy());
  const size_t svg_files = AssetFiles(GameDataPath() + "/sprites", ".svg").size();
  EXPECT_EQ(demo->sprite_entries().size(), svg_files);
  EXPECT_EQ(demo->sound_entries().size(), 14u);
  for (const auto& e : demo->sprite_entries()) EXPECT_EQ(e.problem, "") << e.name;
  for (const auto& e : demo->sound_entries()) EXPECT_EQ(e.problem, "") << e.name;
  EXPECT_EQ(demo->summaryTxt->text, std::to_string(svg_files) + " sprites, 14 sounds: 0 problems");
  // Every sprite is drawn once on one of the sheets, and only the sheet shown is active.
  size_t drawn = 0;
  for (GameObject* sheet : demo->sheets->children()) {
    EXPECT_EQ(sheet->active_self(), sheet == demo->sheets->child(0));
    for (GameObject* o : sheet->children()) drawn += o->Get<SpriteRenderer>() != nullptr;
  }
  EXPECT_EQ(drawn, svg_files);
  Key("Right");
  EXPECT_EQ(demo->sheet(), 1);
  EXPECT_TRUE(demo->sheets->child(1)->active_self());
  Key("Tab");
  EXPECT_FALSE(demo->showing_assets());
  EXPECT_TRUE(demo->stage->active_in_hierarchy());
  Key("Escape");
  EXPECT_EQ(game->world->scene_index(), 0);
}

/// A copy of the game's data folder that the test may break, made the data folder while it
/// lives.
class BrokenData {
 public:
  BrokenData() : original_(GameDataPath()) {
    root_ = fs::temp_directory_path() / ("emberfall-demo-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::copy(original_, root_, fs::copy_options::recursive);
    SetGameDataPath(root_.string());
    SpriteLibrary::Get().Clear();
  }
  ~BrokenData() {
    SetGameDataPath(original_);
    SpriteLibrary::Get().Clear();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& file, const std::string& text) { std::ofstream(root_ / file) << text; }

 private:
  std::string original_;
  fs::path root_;
};

TEST(SoundDemoBrokenAssets, MissingAndBrokenAssetsAreRedEntriesAndTheScreenKeepsRunning) {
  EnableTrace("anim");
  BrokenData data;
  data.Write("sprites/zz_broken.svg", "not a picture");
  data.Write("sprites/zz_offset.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"5 0 100 "
             "100\"><rect width=\"100\" height=\"100\"/></svg>");
  data.Write("sounds/ShootEnemy.sfx", "duration 0.2\n[layer]\nwave kazoo\n");
  data.Write("sounds/Unheard.sfx", "[layer]\nfreq 440\nlength 0.1\n");
  test::GameWorld game;
  const int index = DemoScene(*game.loader);
  ASSERT_TRUE(game.world->LoadSceneNow(index));
  // The catalogue loses the entry of one sample and names a clip that is not on disk for
  // another (done here, since a scene naming a missing file does not load at all).
  AudioManager* catalogue = game.world->FindFirst<AudioManager>();
  ASSERT_NE(catalogue, nullptr);
  auto& sounds = catalogue->sounds;
  sounds.erase(
      std::find_if(sounds.begin(), sounds.end(), [](const Sound& s) { return s.name == "CollectItem"; }));
  std::find_if(sounds.begin(), sounds.end(), [](const Sound& s) { return s.name == "HitEnemy"; })->clip.name =
      "NoSuchClip";
  game.Frames(1);
  SoundDemo* demo = game.world->FindFirst<SoundDemo>();
  ASSERT_NE(demo, nullptr);

  auto problem_of = [&](const std::string& sound) {
    for (const auto& e : demo->playlist())
      if (e.sample.sound == sound) return e.problem;
    return std::string("(not listed)");
  };
  EXPECT_EQ(problem_of("CollectItem"), "not in the catalogue");
  EXPECT_EQ(problem_of("HitEnemy"), "missing");
  EXPECT_EQ(problem_of("ShootEnemy"), "broken");
  EXPECT_EQ(problem_of("HitSenjataBiru"), "");
  // Slot 6 holds ShootEnemy: its name is red, and its key still runs its animation.
  Text* name = demo->slotButtons[5]->FindChild("Name")->Get<Text>();
  EXPECT_EQ(name->text, "ShootEnemy");
  EXPECT_EQ(name->color, demo->problemColor);
  game.world->input().BeginFrame();
  game.world->input().PressKey("6");
  game.world->Frame(1 / 60.f);
  EXPECT_EQ(game.Count("anim Stage/Enemy Fire"), 1);
  EXPECT_EQ(demo->sampleNameTxt->color, demo->problemColor);

  demo->ShowAssets();
  game.Frames(2);
  auto entry = [](const std::vector<SoundDemo::AssetEntry>& list, const std::string& name) {
    for (const auto& e : list)
      if (e.name == name) return e;
    return SoundDemo::AssetEntry{"(not listed)", "(not listed)"};
  };
  EXPECT_NE(entry(demo->sprite_entries(), "zz_broken").problem.find("has no size"), std::string::npos);
  EXPECT_EQ(entry(demo->sprite_entries(), "zz_offset").problem, "its viewBox does not start at 0 0");
  EXPECT_EQ(entry(demo->sprite_entries(), "player").problem, "");
  EXPECT_EQ(entry(demo->sound_entries(), "HitEnemy").problem, "missing: sounds/NoSuchClip.sfx");
  EXPECT_NE(entry(demo->sound_entries(), "ShootEnemy").problem.find("line 3:"), std::string::npos);
  EXPECT_TRUE(entry(demo->sound_entries(), "Unheard").unused);
  EXPECT_TRUE(entry(demo->sound_entries(), "CollectItem").unused) << "its file is there, unplayed";
  EXPECT_EQ(demo->summaryTxt->text.substr(demo->summaryTxt->text.find(':')), ": 4 problems");

  // The red entries are on screen: a red caption on a sheet, a red line in the sound list.
  bool red_caption = false;
  for (GameObject* sheet : demo->sheets->children())
    if (GameObject* caption = sheet->FindChild("zz_broken Label"))
      red_caption = caption->Get<TextMesh>()->color == demo->problemColor &&
                    caption->Get<TextMesh>()->text.rfind("zz_broken\n", 0) == 0;
  EXPECT_TRUE(red_caption);
  GameObject* row = demo->soundList->FindChild("HitEnemy");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Get<Text>()->text, "HitEnemy: missing: sounds/NoSuchClip.sfx");
  EXPECT_EQ(row->Get<Text>()->color, demo->problemColor);
  EXPECT_FALSE(game.world->scene_load_failed());
}

}  // namespace
}  // namespace emberfall
