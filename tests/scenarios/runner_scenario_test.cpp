// Scripted runs of the real scenes through the headless runner, read back from its log and dump.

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

int CountLines(const std::string& text, const std::string& suffix) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      ++n;
  return n;
}

std::string Script(const char* name) {
  return std::string(EMBERFALL_TEST_DIR) + "/scenarios/scripts/" + name;
}

TEST(RunnerScenario, FireHeldUpwardForTenSecondsWithTheBlueGun) {
  const SimRun run =
      Sim("--scene 2 --seconds 10 --input " + Script("fire_up.txt") + " --trace sound,spawn --log -");
  ASSERT_EQ(run.status, 0);
  const int shots = CountLines(run.out, "info sound ShootSenjataBiru");
  EXPECT_GE(shots, 20);
  EXPECT_LE(shots, 21);
  EXPECT_EQ(CountLines(run.out, "info spawn Bullet Blue"), 3 * shots);
}

TEST(RunnerScenario, ThePlayButtonOfTheMenuStartsTheArena) {
  const SimRun run =
      Sim("--scene 0 --seconds 2 --input " + Script("press_play.txt") + " --trace scene --log -");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(CountLines(run.out, "info scene 0"), 1);
  EXPECT_EQ(CountLines(run.out, "info scene 1"), 1);
}

TEST(RunnerScenario, TheCombatSceneDumpShowsThePlayerAndTheRun) {
  const SimRun run = Sim("--scene 2 --seconds 1 --input " + Script("fire_up.txt") + " --dump-state -");
  ASSERT_EQ(run.status, 0);
  const auto dump = nlohmann::json::parse(run.out);
  EXPECT_EQ(dump["scene"], 2);
  EXPECT_EQ(dump["run"]["wp"], "SenjataBiru");
  EXPECT_EQ(dump["run"]["stackWeapon"], 1);
  EXPECT_EQ(dump["player"]["maxHealth"], 100);
  EXPECT_EQ(dump["tags"]["btnGame"], 1);
}

TEST(RunnerScenario, TheSameScriptAndSeedGiveTheSameDump) {
  const std::string args =
      "--scene 2 --seconds 4 --seed 7 --input " + Script("walk_and_fire.txt") + " --dump-state -";
  const SimRun a = Sim(args), b = Sim(args);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

}  // namespace

namespace {

TEST(BotScenario, TheBotPlaysTheArenaForTwoMinutes) {
  const SimRun run = Sim("--scene 1 --bot --seconds 120 --seed 3 --trace sound --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  const size_t dump_start = run.out.find("\n{");
  ASSERT_NE(dump_start, std::string::npos);
  const auto dump = nlohmann::json::parse(run.out.substr(dump_start));
  EXPECT_GT(dump["run"]["point"].get<int>(), 0) << "the bot kills enemies";
  EXPECT_GT(CountLines(run.out, "info sound CollectItem"), 0) << "the bot takes pickups";
  EXPECT_EQ(dump["frames"], 7200);
  EXPECT_EQ(dump["scene"], 1);
}

TEST(BotScenario, TheSameSeedGivesTheSameBotRun) {
  const std::string args = "--scene 1 --bot --seconds 60 --seed 5 --dump-state -";
  const SimRun a = Sim(args), b = Sim(args);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
