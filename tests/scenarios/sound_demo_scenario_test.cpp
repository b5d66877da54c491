// The demo screen through the headless runner: the number keys play the expected sounds
// (--trace sound) and start the expected animations (--trace anim), and the arrow keys reach
// every sound of the catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/sim_process.h"

namespace {

std::string Sim(const std::string& args, int* status) {
  emberfall::test::SimRun run = emberfall::test::RunSimProcess(args);
  *status = run.status;
  return run.out;
}

nlohmann::json ReadJson(const std::string& file) {
  std::ifstream in(std::string(EMBERFALL_DATA_DIR) + "/" + file);
  return nlohmann::json::parse(in);
}

/// The demo scene's build index, from the index the runner reads.
int DemoScene() {
  const auto scenes = ReadJson("scenes/index.json")["scenes"].get<std::vector<std::string>>();
  return static_cast<int>(std::find(scenes.begin(), scenes.end(), "sound_demo.json") - scenes.begin());
}

/// The trace lines of one kind after the first frame, without their times: "sound NAME",
/// "anim PATH TRIGGER".
std::vector<std::string> Traced(const std::string& log, const std::string& kind) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::string marker = " info " + kind + " ";
    const size_t at = line.find(marker);
    if (at == std::string::npos || line.rfind("0.000 ", 0) == 0) continue;
    out.push_back(line.substr(at + 6));
  }
  return out;
}

TEST(SoundDemoScenario, TheNumberKeysPlayTheirSamplesAndTheArrowsReachTheWholeCatalogue) {
  int status = 0;
  const std::string log =
      Sim("--scene " + std::to_string(DemoScene()) + " --seconds 6 --input " + EMBERFALL_TEST_DIR +
              "/scenarios/scripts/sound_demo_keys.txt" + " --trace sound,anim --log -",
          &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find(" warning "), std::string::npos) << log;
  EXPECT_EQ(log.find(" error "), std::string::npos) << log;

  // clang-format off
  const std::vector<std::string> sounds = {
      // 1 to 0 on the first page
      "sound ShootSenjataBiru", "sound ShootSenjataPink", "sound ShootSenjataApi", "sound EffekSkillDash",
      "sound SoundTheme", "sound ShootEnemy", "sound HitSenjataBiru", "sound HitEnemy", "sound CollectItem",
      "sound EffekSkillKebal1",
      // 1 to 4 on the second
      "sound EffekSkillKebal2", "sound FillSkillMax", "sound AlarmModeRame", "sound ButtonClick",
      // 1 on the first page again
      "sound ShootSenjataBiru"};
  // The triggers the keys set, in order; the states that follow on by themselves are left out.
  const std::vector<std::string> animations = {
      "anim Stage/Hero Fire", "anim Stage/Hero Fire", "anim Stage/Hero Fire", "anim Stage/Hero Dash",
      "anim Stage/Hero Walk", "anim Stage/Enemy Fire", "anim Stage/Enemy Hit", "anim Stage/Enemy Death",
      "anim Stage/Pickup Spin", "anim Stage/Shield Shield",
      "anim Stage/Explosion Explode", "anim Stage/Pickup Spin", "anim Stage/Enemy Alarm", "anim Stage/Pickup Spin",
      "anim Stage/Hero Fire"};
  const std::set<std::string> follow_ons = {"Walk2", "Walk3", "Walk4", "DashBack", "AlarmBack", "Respawn",
                                            "Float", "ShieldFade", "Settle"};
  // clang-format on
  EXPECT_EQ(Traced(log, "sound"), sounds) << log;
  std::vector<std::string> started;
  for (const std::string& a : Traced(log, "anim"))
    if (!follow_ons.count(a.substr(a.rfind(' ') + 1))) started.push_back(a);
  EXPECT_EQ(started, animations) << log;

  // Every sound of the catalogue was reached.
  std::set<std::string> catalogue, played;
  const nlohmann::json entries = ReadJson("templates/AudioCatalogue.json")["components"][0]["sounds"];
  for (const auto& s : entries) catalogue.insert("sound " + s["name"].get<std::string>());
  played.insert(sounds.begin(), sounds.end());
  EXPECT_EQ(played, catalogue);
}

TEST(SoundDemoScenario, TapsOnTheButtonsPlayPageSwitchToTheAssetsAndLeave) {
  const std::string run = "--scene " + std::to_string(DemoScene()) + " --input " + EMBERFALL_TEST_DIR +
                          "/scenarios/scripts/sound_demo_taps.txt";
  int status = 0;
  const std::string log = Sim(run + " --seconds 3.5 --trace sound,anim,scene --log -", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(Traced(log, "sound"),
            (std::vector<std::string>{"sound ShootSenjataBiru", "sound EffekSkillKebal2"}));
  EXPECT_EQ(Traced(log, "scene"), std::vector<std::string>{"scene 0"}) << "MENU leads to the main menu";

  // Before MENU: the asset page, on its second sheet.
  const auto dump = nlohmann::json::parse(Sim(run + " --seconds 2.9 --dump-state -", &status));
  ASSERT_EQ(status, 0);
  std::string sheet;
  for (const auto& t : dump["texts"])
    if (t["object"] == "Assets UI/Sheet") sheet = t["text"];
  EXPECT_EQ(sheet.rfind("sprites at their size in play: sheet 2 of ", 0), 0u) << dump["texts"];
}

TEST(SoundDemoScenario, TheDumpShowsTheSampleNamedOnScreen) {
  int status = 0;
  const std::string out =
      Sim("--scene " + std::to_string(DemoScene()) + " --seconds 1 --input " + EMBERFALL_TEST_DIR +
              "/scenarios/scripts/sound_demo_keys.txt --dump-state -",
          &status);
  ASSERT_EQ(status, 0) << out;
  const auto dump = nlohmann::json::parse(out);
  std::vector<std::string> texts;
  for (const auto& t : dump["texts"])
    texts.push_back(t["object"].get<std::string>() + ": " + t["text"].get<std::string>());
  // Key 2 went down at 0.8 s.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Samples UI/Sample Name: ShootSenjataPink"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Samples UI/Sample What: the player firing the pink gun"),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Samples UI/Page: sounds 1-10 of 14   (left/right: more)"),
            texts.end());
}

}  // namespace
