// The levels through the headless runner: the bot plays level 1 to its zone within six minutes,
// the same way for the same seed; the run goes into level 2 with its kills, weapon and stack;
// level 3's zone leads into the open arena.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

struct SimRun {
  int status = 0;
  std::string out;
};

SimRun Sim(const std::string& args) {
  const std::string command = std::string(EMBERFALL_SIM_PATH) + " " + args;
  FILE* pipe = popen(command.c_str(), "r");
  SimRun run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

/// The game-clock time of the log line "info scene N", or -1 when there is none.
double SceneLoadTime(const std::string& log, int scene) {
  std::istringstream in(log);
  std::string line;
  const std::string suffix = " info scene " + std::to_string(scene);
  while (std::getline(in, line))
    if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      return std::stod(line);
  return -1;
}

nlohmann::json DumpOf(const std::string& out) {
  const size_t start = out.find("\n{");
  return start == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(start + 1));
}

constexpr const char* kLevelOneBot = "--scene 1 --bot --seed 2 --trace scene --log - --dump-state -";

TEST(LevelsRunner, TheBotFinishesLevelOneWithinSixMinutesTheSameWayEveryTime) {
  const SimRun first = Sim(std::string(kLevelOneBot) + " --seconds 360");
  ASSERT_EQ(first.status, 0);
  const double load = SceneLoadTime(first.out, 2);
  EXPECT_GT(load, 0) << "the zone of level 1 leads to scene 2";
  EXPECT_LT(load, 360);
  const SimRun again = Sim(std::string(kLevelOneBot) + " --seconds 360");
  EXPECT_EQ(again.out, first.out) << "the same seed plays the same level";
}

TEST(LevelsRunner, TheRunCrossesIntoLevelTwoWithItsKillsWeaponAndStack) {
  const SimRun whole = Sim(std::string(kLevelOneBot) + " --seconds 360");
  const double load = SceneLoadTime(whole.out, 2);
  ASSERT_GT(load, 1);
  // Just before the load (the player already left through the zone) and just after it.
  const nlohmann::json before =
      DumpOf(Sim(std::string(kLevelOneBot) + " --seconds " + std::to_string(load - 0.2)).out);
  const nlohmann::json after =
      DumpOf(Sim(std::string(kLevelOneBot) + " --seconds " + std::to_string(load + 0.2)).out);
  ASSERT_TRUE(before.is_object());
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(before["scene"], 1);
  EXPECT_EQ(after["scene"], 2);
  EXPECT_GT(before["run"]["point"].get<int>(), 1) << "the zone needs more than one kill";
  for (const char* field : {"point", "wp", "stackWeapon", "skill"})
    EXPECT_EQ(after["run"][field], before["run"][field]) << field;
  EXPECT_FALSE(after["player"].is_null()) << "level 2 brings its own player";
}

TEST(LevelsRunner, LevelThreesZoneLeadsIntoTheArena) {
  const SimRun run = Sim("--scene 3 --bot --seed 1 --seconds 360 --trace scene --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  EXPECT_GT(SceneLoadTime(run.out, 4), 0);
}

}  // namespace
