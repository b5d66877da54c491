// Scripted runs of the real scenes through the headless runner, read back from its log and dump.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/sim_process.h"

namespace {

using emberfall::test::SimRun;

SimRun Sim(const std::string& args) { return emberfall::test::RunSimProcess(args); }

// Counts the lines of `text` that end in `suffix`. Matching from the end skips whatever stands
// before the message on a log line, and keeps "info scene 1" from also counting "info scene 10". A
// message that goes on after the given text is not counted, so callers must pass it through to its
// last character.
int CountLines(const std::string& text, const std::string& suffix) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      ++n;
  return n;
}

std::string Script(const char* name) { return emberfall::test::ScenarioScript(name); }

TEST(RunnerScenario, FireHeldUpwardForTenSecondsWithTheBlueGun) {
  const SimRun run =
      Sim("--scene 5 --seconds 10 --input " + Script("fire_up.txt") + " --trace sound,spawn --log -");
  ASSERT_EQ(run.status, 0);
  const int shots = CountLines(run.out, "info sound ShootSenjataBiru");
  // Twenty shots in ten seconds is one about every half second; the upper bound leaves room for
  // one more at the edge of the run.
  EXPECT_GE(shots, 20);
  EXPECT_LE(shots, 21);
  // Compared with the shots counted above rather than a fixed 60, so it holds for 20 shots (60
  // bullets) and for 21 (63).
  EXPECT_EQ(CountLines(run.out, "info spawn Bullet Blue"), 3 * shots);
}

TEST(RunnerScenario, ThePlayButtonStartsLevelOneAndEndlessArenaTheArena) {
  struct Case {
    const char* script;
    const char* scene;
  };
  for (const Case c : {Case{"press_play.txt", "info scene 1"}, Case{"press_arena.txt", "info scene 4"}}) {
    const SimRun run = Sim("--scene 0 --seconds 2 --input " + Script(c.script) + " --trace scene --log -");
    ASSERT_EQ(run.status, 0);
    // Exactly one line for scene 0 means the menu was loaded at the start and not returned to
    // after the press.
    EXPECT_EQ(CountLines(run.out, "info scene 0"), 1) << c.script;
    EXPECT_EQ(CountLines(run.out, c.scene), 1) << c.script;
  }
}

TEST(RunnerScenario, TheCombatSceneDumpShowsThePlayerAndTheRun) {
  const SimRun run = Sim("--scene 5 --seconds 1 --input " + Script("fire_up.txt") + " --dump-state -");
  ASSERT_EQ(run.status, 0);
  // This run asks for no log, so the output is the dump alone and can be parsed whole; runs that
  // mix both go through Dump below.
  const auto dump = nlohmann::json::parse(run.out);
  EXPECT_EQ(dump["scene"], 5);
  EXPECT_EQ(dump["run"]["wp"], "SenjataBiru");
  EXPECT_EQ(dump["run"]["stackWeapon"], 1);
  EXPECT_EQ(dump["player"]["maxHealth"], 100);
  EXPECT_EQ(dump["tags"]["btnGame"], 1);
}

TEST(RunnerScenario, TheSameScriptAndSeedGiveTheSameDump) {
  const std::string args =
      "--scene 5 --seconds 4 --seed 7 --input " + Script("walk_and_fire.txt") + " --dump-state -";
  const SimRun a = Sim(args), b = Sim(args);
  ASSERT_EQ(a.status, 0);
  // Compares the raw text, so a change in key order or number formatting between the runs would
  // fail as well as a different game state.
  EXPECT_EQ(a.out, b.out);
}

// Parses the state dump at the end of a run's output, with or without a log before it. The search
// goes backwards for a brace that opens a line, so braces inside log lines don't matter. With no
// such line the output is taken to be the dump alone. The newline kept at the front of the
// substring is whitespace to the parser.
nlohmann::json Dump(const SimRun& run) {
  const size_t start = run.out.rfind("\n{");
  return nlohmann::json::parse(start == std::string::npos ? run.out : run.out.substr(start));
}

TEST(SkillScenario, ADashCoversTenTimesTheWalkingDistanceForATenthOfASecond) {
  // The same walk with and without a dash: the difference is what the dash added, nine walking
  // speeds (7 units/s) for 0.1 s give or take one physics step of 0.02 s.
  const SimRun walk = Sim("--scene 5 --seconds 1.6 --input " + Script("walk_left.txt") + " --dump-state -");
  const SimRun dash = Sim("--scene 5 --seconds 1.6 --input " + Script("dash_left.txt") +
                          " --trace sound --log - --dump-state -");
  ASSERT_EQ(walk.status, 0);
  ASSERT_EQ(dash.status, 0);
  const auto w = Dump(walk), d = Dump(dash);
  EXPECT_EQ(d["run"]["skill"], "SkillDash") << "taken on the way";
  EXPECT_EQ(CountLines(dash.out, "info direc1 0"), 1);
  EXPECT_EQ(CountLines(dash.out, "info sound EffekSkillDash"), 1);
  // Both walk left, towards smaller x, so the walk's x minus the dash's is positive when the dash
  // got further.
  const double gained = w["player"]["x"].get<double>() - d["player"]["x"].get<double>();
  // 9 x 7 x 0.02 = 1.26 units per physics step, which puts the accepted gain between 6.3 (five
  // steps) and 7.56 (six).
  const double per_step = 9 * 7 * 0.02;
  EXPECT_GE(gained, 5 * per_step - 1e-3);
  EXPECT_LE(gained, 6 * per_step + 1e-3);
  EXPECT_DOUBLE_EQ(d["player"]["y"].get<double>(), w["player"]["y"].get<double>()) << "straight left";
}

TEST(SkillScenario, TheInvulnerabilitySkillFromItsPickupToItsExplosion) {
  const SimRun run = Sim("--scene 5 --seconds 3 --input " + Script("kebal_twice.txt") +
                         " --trace sound,spawn --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Dump(run)["run"]["skill"], "SkillKebal");
  // One of each over the whole run: a repeated sound or a second explosion fails here too. The
  // order of the lines is not checked.
  for (const char* line : {"info sound EffekSkillKebal1", "info g", "info sound EffekSkillKebal2", "info h",
                           "info e", "info f", "info spawn Skill Explosion", "info destroy Skill Explosion"})
    EXPECT_EQ(CountLines(run.out, line), 1) << line;
  // Half a second of waiting: five shrink steps, perhaps six, each with its two lines.
  int shrink = 0, next = 0;
  std::istringstream in(run.out);
  for (std::string l; std::getline(in, l);) {
    // These lines carry a value after the label, so CountLines, which matches line ends, can't
    // count them; each comparison adds 0 or 1.
    shrink += l.find("info localscaleCollider: ") != std::string::npos;
    next += l.find("info nxtofFire: ") != std::string::npos;
  }
  EXPECT_GE(shrink, 5);
  EXPECT_LE(shrink, 6);
  EXPECT_EQ(next, shrink);
}

TEST(SkillScenario, TheExplosionVariantWorksFromItsOwnButtonInAVariantOfTheCombatScene) {
  const std::string scene = std::string(EMBERFALL_DATA_DIR) + "/scenes/explosion_skill.json";
  const SimRun run = Sim("--scene-file " + scene + " --seconds 3 --input " + Script("ledakan_twice.txt") +
                         " --trace sound,spawn --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(CountLines(run.out, "info spawn Skill Explosion"), 1);
  EXPECT_EQ(CountLines(run.out, "info sound EffekSkillKebal1"), 0) << "no sounds";
  EXPECT_EQ(CountLines(run.out, "info sound EffekSkillKebal2"), 0);
  EXPECT_EQ(CountLines(run.out, "info g"), 0) << "no log lines";
  EXPECT_EQ(Dump(run)["run"]["skill"], nullptr) << "no skill record is involved";
}

}  // namespace

namespace {

TEST(BotScenario, TheBotPlaysTheArenaForTwoMinutes) {
  const SimRun run = Sim("--scene 4 --bot --seconds 120 --seed 3 --trace sound --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  const size_t dump_start = run.out.find("\n{");
  // Must come before the substr below, which would throw on npos.
  ASSERT_NE(dump_start, std::string::npos);
  const auto dump = nlohmann::json::parse(run.out.substr(dump_start));
  EXPECT_GT(dump["run"]["point"].get<int>(), 0) << "the bot kills enemies";
  EXPECT_GT(CountLines(run.out, "info sound CollectItem"), 0) << "the bot takes pickups";
  // 120 s at 60 frames a second.
  EXPECT_EQ(dump["frames"], 7200);
  EXPECT_EQ(dump["scene"], 4);
}

TEST(BotScenario, TheBotTakesASkillAndUsesIt) {
  const SimRun run = Sim("--scene 4 --bot --seconds 120 --trace sound --log - --dump-state -");
  ASSERT_EQ(run.status, 0);
  const auto dump = Dump(run);
  // The dump holds the final state, while the counts below cover the whole run, so sounds of a
  // skill held earlier count as well.
  ASSERT_TRUE(dump["run"]["skill"].is_string()) << "a skill is held at the end";
  const int dashes = CountLines(run.out, "info sound EffekSkillDash");
  const int phases = CountLines(run.out, "info sound EffekSkillKebal1");
  const int explosions = CountLines(run.out, "info sound EffekSkillKebal2");
  EXPECT_GT(dashes + phases, 0) << "the skill is used";
  EXPECT_GT(phases, 0) << "this run holds the invulnerability skill for a while";
  EXPECT_GT(explosions, 0) << "and sets its explosion off";
}

TEST(BotScenario, TheBotKillsNoFewerWithSkillsThanItDidWithout) {
  // Before the skills, the bot killed 30, 39 and 21 with these seeds in 120 s.
  int kills = 0;
  for (int seed : {1, 2, 5}) {
    const SimRun run =
        Sim("--scene 4 --bot --seconds 120 --seed " + std::to_string(seed) + " --dump-state -");
    ASSERT_EQ(run.status, 0);
    kills += Dump(run)["run"]["point"].get<int>();
  }
  // The sum of 90 is compared, not each seed, so one run may score lower if the others make up for
  // it. The seeds, the scene and the 120 s must stay as they are for the recorded kills to be a
  // fair measure.
  EXPECT_GE(kills, 30 + 39 + 21);
}

TEST(BotScenario, TheSameSeedGivesTheSameBotRun) {
  const std::string args = "--scene 4 --bot --seconds 60 --seed 5 --dump-state -";
  const SimRun a = Sim(args), b = Sim(args);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
