// Runs that end and go on, through the headless runner on the real arena: the death screen and
// its one payment read back from the save file, the video reward by outcome, the ways out of a
// dead run, the pause, and the bot continuing through the death screen.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

#include "support/sim_process.h"

namespace {

using nlohmann::json;

using emberfall::test::SimRun;

// Runs the simulator as a separate process with scripted or bot input and checks what it leaves
// behind: the JSON state dump and the log. Dump does the run and hands back both, CountLines
// counts messages in the log, and Earned works out the expected payment from the dump's time and
// points. The tests compare that sum with the coins in the dump's save section, so a payment that
// is missing or made twice shows up as a wrong total.
SimRun Sim(const std::string& args) { return emberfall::test::RunSimProcess(args); }

std::string Script(const char* name) { return emberfall::test::ScenarioScript(name); }

/// The run's dump, from a run that writes it to stdout and its log to `log` (a temporary file).
json Dump(const std::string& args, std::string* log = nullptr) {
  // A writable array, since mkstemp replaces the X characters in place with the name it picked.
  char path[] = "/tmp/pause-runner-log-XXXXXX";
  const int fd = mkstemp(path);
  // Only the unique name is needed here; the simulator opens the path itself.
  if (fd >= 0) close(fd);
  const SimRun run = Sim(args + " --log " + path + " --dump-state -");
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; going on
  // also means the temporary file is still removed below.
  EXPECT_EQ(run.status, 0) << args;
  if (log) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    *log = text.str();
  }
  std::remove(path);
  // With exceptions off, output that is not JSON gives a discarded value, so the callers'
  // is_object checks fail instead of the test throwing.
  return json::parse(run.out, nullptr, false);
}

// Counts the lines that end with `suffix`, whatever stands before it. Since the end must match, "
// info Video Loading" does not count a line ending in "Video Loading failed".
int CountLines(const std::string& text, const std::string& suffix) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      ++n;
  return n;
}

/// The coins a death pays by the formula, from the dump's own numbers.
int Earned(const json& dump) {
  // The cast drops the fraction of a second before adding: 31.7 s and 4 points give 31 + 40 = 71.
  return static_cast<int>(dump["pause"]["timeStart"].get<double>()) + 10 * dump["run"]["point"].get<int>();
}

// True only when one of the dump's texts equals `text` in full; a part of a longer text does not
// count.
bool HasText(const json& dump, const std::string& text) {
  for (const json& t : dump["texts"])
    if (t["text"] == text) return true;
  return false;
}

TEST(PauseRunner, ADeathInTheArenaShowsTheDeathScreenAndSavesExactlyTheFormulasCoins) {
  const json dump = Dump("--scene 4 --seconds 40 --input " + Script("die_firing_left.txt"));
  ASSERT_TRUE(dump.is_object());
  ASSERT_TRUE(dump["player"].is_null()) << "the player was meant to die";
  const json& pause = dump["pause"];
  EXPECT_EQ(pause["deathScreen"], true);
  EXPECT_EQ(pause["controls"], false);
  EXPECT_GT(dump["run"]["point"].get<int>(), 0);
  const int earned = Earned(dump);
  // Equality, not a lower bound: it holds only if the save began with no coins and the death paid
  // once.
  EXPECT_EQ(dump["save"]["coins"], earned);
  EXPECT_EQ(dump["save"]["highScoreKill"], dump["run"]["point"]);
  char survive[64];
  std::snprintf(survive, sizeof survive, "Survive Time: %.2fs ", pause["timeStart"].get<double>());
  EXPECT_EQ(pause["surviveTxt"], survive);
  const int seconds = static_cast<int>(pause["timeStart"].get<double>());
  // The middle number is the points already multiplied by ten, so 31 s and 4 points read "$: 31 +
  // 40 = $71".
  EXPECT_EQ(pause["coinsTxt"], "$: " + std::to_string(seconds) + " + " +
                                   std::to_string(10 * dump["run"]["point"].get<int>()) + " = $" +
                                   std::to_string(earned));
  EXPECT_EQ(pause["myCoinsTxt"], "My Coins: $" + std::to_string(earned));
  // The death screen's lines are among the texts shown.
  EXPECT_TRUE(HasText(dump, pause["coinsTxt"].get<std::string>()));
  EXPECT_TRUE(HasText(dump, "CONTINUE"));
  // Unlike the pause screen, the death screen leaves the time scale at 1.
  EXPECT_EQ(dump["timeScale"], 1.0);
}

struct AdsCase {
  const char* outcome;
  int bonus;
  const char* lines[3];  // log lines that must appear once
  // GoogleTest finds this by argument-dependent lookup and names the case by its outcome instead
  // of printing the struct's bytes.
  friend void PrintTo(const AdsCase& c, std::ostream* os) { *os << c.outcome; }
};

class PauseRunnerAds : public ::testing::TestWithParam<AdsCase> {};

TEST_P(PauseRunnerAds, TheVideoButtonPaysByTheStandInsOutcome) {
  const AdsCase& c = GetParam();
  std::string log;
  const json dump = Dump(std::string("--scene 4 --seconds 50 --ads ") + c.outcome + " --input " +
                             Script("die_and_watch_video.txt"),
                         &log);
  ASSERT_TRUE(dump.is_object());
  ASSERT_EQ(dump["pause"]["deathScreen"], true);
  // The bonus comes on top of the death's own payment: 71 earned coins become 2071 after a reward
  // and stay 71 otherwise.
  EXPECT_EQ(dump["save"]["coins"], Earned(dump) + c.bonus);
  // The flag stays true as long as no reward was paid, and is false after one.
  EXPECT_EQ(dump["pause"]["btnAds"], c.bonus == 0);
  EXPECT_EQ(CountLines(log, " info masok"), c.bonus ? 1 : 0) << log;
  EXPECT_EQ(CountLines(log, " info asdsda"), c.bonus ? 1 : 0);
  for (const char* line : c.lines) {
    // Outcomes with fewer than three expected lines fill the remaining slots with null.
    if (line) {
      EXPECT_EQ(CountLines(log, std::string(" info ") + line), 1) << line << "\n" << log;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outcomes, PauseRunnerAds, ::testing::Values(
    AdsCase{"reward", 2000, {"Video Loaded", "Video Loading", "Rewarded Video ad not loaded"}},
    AdsCase{"close",  0,    {"Video Loaded", "Video Loading", "Video Loading failed"}},
    AdsCase{"fail",   0,    {"Video not loaded", nullptr, nullptr}},
    AdsCase{"never",  0,    {nullptr, nullptr, nullptr}}),
    [](const auto& info) { return std::string(info.param.outcome); });
// clang-format on

TEST(PauseRunner, AnUnknownAdsOutcomeIsABadOption) {
  // The status is in the form wait returns, so the exit code has to be taken out with WEXITSTATUS
  // before comparing.
  EXPECT_EQ(WEXITSTATUS(Sim("--scene 0 --frames 1 --ads maybe 2>/dev/null").status), 2);
}

TEST(PauseRunner, PlayAgainStartsAFreshRunInTheArenaForARunBegunThere) {
  const json dump = Dump("--scene 4 --seconds 38 --input " + Script("die_and_play_again.txt"));
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["scene"], 4);
  EXPECT_EQ(dump["run"]["point"], 0);
  EXPECT_FALSE(dump["player"].is_null());
  EXPECT_EQ(dump["pause"]["deathScreen"], false);
  EXPECT_EQ(dump["pause"]["timerAktif"], true);
  // The simulation lasts 38 seconds, so a survival time this short shows that the clock began
  // again with the new run.
  EXPECT_LT(dump["pause"]["timeStart"].get<double>(), 2.5);
  EXPECT_EQ(dump["timeScale"], 1.0);
  EXPECT_GT(dump["save"]["coins"].get<int>(), 0) << "the first run's coins stay paid";
}

TEST(PauseRunner, MainMenuLandsInSceneZeroAtTimeScaleOne) {
  for (const char* script : {"die_and_main_menu.txt", "pause_and_main_menu.txt"}) {
    SCOPED_TRACE(script);
    const json dump = Dump("--scene 4 --seconds 38 --input " + Script(script));
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], 0);
    EXPECT_EQ(dump["timeScale"], 1.0);
    // The menu scene has neither a run nor a pause state, so both must be null in the dump rather
    // than left over from the arena.
    EXPECT_TRUE(dump["run"].is_null());
    EXPECT_TRUE(dump["pause"].is_null());
  }
}

TEST(PauseRunner, EscapeFreezesTheArenaAndShowsThePauseScreen) {
  const json dump = Dump("--scene 4 --seconds 6 --input " + Script("walk_and_pause.txt"));
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["timeScale"], 0.0);
  // The run lasts 6 seconds but the scaled clock reads 2, so the last 4 passed while frozen. The
  // tolerance of 0.02 is a little more than one frame of 1/60 s.
  EXPECT_NEAR(dump["time"].get<double>(), 2.0, 0.02) << "the scaled clock stopped at the pause";
  EXPECT_NEAR(dump["pause"]["timeStart"].get<double>(), 2.0, 0.02);
  EXPECT_EQ(dump["pause"]["GameIsPause"], true);
  EXPECT_EQ(dump["pause"]["pauseScreen"], true);
  EXPECT_EQ(dump["pause"]["controls"], false);
  EXPECT_TRUE(HasText(dump, "PAUSED"));
  EXPECT_TRUE(HasText(dump, "RESUME"));
}

TEST(PauseRunner, QuitEndsTheRunAndTheSaveKeepsWhatWasPaid) {
  std::string log;
  const json dump = Dump("--scene 4 --seconds 60 --input " + Script("die_and_quit.txt"), &log);
  ASSERT_TRUE(dump.is_object());
  // 36 * 60 + 1 = 2161 frames, well short of the 3600 that 60 seconds would take, so it was the
  // quit that ended the run.
  EXPECT_EQ(dump["frames"], 36 * 60 + 1);
  EXPECT_EQ(CountLines(log, " info Quit Game ..."), 1);
  EXPECT_EQ(dump["save"]["coins"], Earned(dump));
}

TEST(PauseRunner, TheBotContinuesThroughTheDeathScreensButtonAndIsPaidOnce) {
  std::string log;
  const json dump = Dump("--scene 4 --bot-continue --seconds 300 --seed 4", &log);
  ASSERT_TRUE(dump.is_object());
  const int continues = CountLines(log, " info bot: pressed continue on the death screen");
  EXPECT_GE(continues, 1) << "the player was meant to die at least once";
  // None may be continued by the bot's other way, which would bypass the button this test is
  // about.
  EXPECT_EQ(CountLines(log, " info bot: continued the run after the player's death"), 0);
  // Paid once, at the first death: its coins line matches the save.
  const std::string coins = dump["pause"]["coinsTxt"];
  // The text has two dollar signs, so the last one is sought: "$: 31 + 40 = $71" gives 71. Earned
  // is no use here, as it would take the time and points at the end of the continued run.
  const int earned = std::stoi(coins.substr(coins.rfind('$') + 1));
  EXPECT_EQ(dump["save"]["coins"], earned);
  EXPECT_EQ(dump["pause"]["coinAktif"], false);
}

}  // namespace
