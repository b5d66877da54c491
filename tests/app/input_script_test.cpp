// Scripted input for the headless runner: parse errors name their line; events are applied in
// the frame they fall due, sticks hold and keys last one frame.

#include "app/input_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace emberfall {
namespace {

// Three sides of InputScript are checked: the exact message Parse gives for a bad line, the effect
// of Apply on an Input over a run of frames, and the paths Load refuses. The error table and the
// timeline parse text held in memory. Only the Load test touches the disk, and it does so in a
// forked child that reports back through its exit code.
struct BadScript {
  const char* name;
  const char* text;
  const char* error;  // the whole message
};

// Failure output shows the row's name instead of the struct's bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class InputScriptErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrorTest, NamesTheFileAndLine) {
  const BadScript& c = GetParam();
  InputScript script;
  std::string error;
  // "run.txt" is only the name to put in the message; the text comes from the row and no such file
  // is opened.
  EXPECT_FALSE(script.Parse(c.text, "run.txt", &error));
  EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InputScriptErrorTest,
    ::testing::Values(
        BadScript{"NoTime", "move 1 0\n", "run.txt:1: expected the time in seconds first"},
        BadScript{"NegativeTime", "# start\n-1 move 1 0\n", "run.txt:2: expected the time in seconds first"},
        BadScript{"TimeWithJunk", "\n\n1.5s move 1 0\n", "run.txt:3: expected the time in seconds first"},
        BadScript{"TimeNotANumber", "nan move 1 0\n", "run.txt:1: expected the time in seconds first"},
        BadScript{"InfiniteTime", "0 move 1 0\ninf key Space\n",
                  "run.txt:2: expected the time in seconds first"},
        BadScript{"NoAction", "0 move 1 0\n2.0   # nothing\n",
                  "run.txt:2: expected an action after the time"},
        BadScript{
            "UnknownAction", "0.5 jump\n",
            "run.txt:1: unknown action \"jump\" (move, aim, press, key, tap, background, hold, release)"},
        BadScript{"MoveOneNumber", "0 move 1\n", "run.txt:1: move needs two numbers"},
        BadScript{"AimNotANumber", "0 aim up 1\n", "run.txt:1: aim needs two numbers"},
        BadScript{"PressNoName", "0 press\n", "run.txt:1: press needs a name"},
        BadScript{"ExtraWord", "0 key Space now\n", "run.txt:1: unexpected \"now\" at the end of the line"},
        BadScript{"HexTime", "0x10 move 1 0\n", "run.txt:1: expected the time in seconds first"},
        BadScript{"HexStick", "0 move 0x1 0\n", "run.txt:1: move needs two numbers"},
        BadScript{"StickNotFinite", "0 aim 0 nan\n", "run.txt:1: aim needs two numbers"},
        BadScript{"StickFarTooLarge", "0 move 1e30 0\n",
                  "run.txt:1: move values go from -1 to 1 (a stick fully tilted each way)"},
        BadScript{"StickTooLarge", "0 aim 0 -1.5\n",
                  "run.txt:1: aim values go from -1 to 1 (a stick fully tilted each way)"},
        BadScript{"TapOffTheCanvas", "0 tap 1921 10\n",
                  "run.txt:1: tap needs a point of the 1920x1080 canvas"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(InputScriptTest, AppliesEventsInTheFrameTheyFallDue) {
  InputScript script;
  std::string error;
  // The times are deliberately out of order: "0 move" stands after "0.5 key" and must still come
  // first once parsed.
  ASSERT_TRUE(
      script.Parse("# comment line\n"
                   "0.5 key Escape\n"
                   "0 move 1 0   # walk right\n"
                   "0.5 press ult\n"
                   "1 move 0 0\n"
                   "1 tap 960 540\n",
                   "run.txt", &error))
      << error;
  // Six lines less the comment leave five events. The check is fatal because events()[0] is read
  // next.
  ASSERT_EQ(script.events().size(), 5u);
  EXPECT_EQ(script.events()[0].action, InputEvent::Action::Move) << "sorted by time";

  Input input;
  // Half the 1920x1080 canvas each way, so a tap at 960 540 must arrive at 480 270; an unscaled
  // point would show.
  input.screen_size = {960, 540};
  // One call stands for one game frame, with BeginFrame ahead of the events that fall due. The
  // expectations describe the state after both.
  auto frame = [&](double seconds) {
    input.BeginFrame();
    script.Apply(seconds, input);
  };
  frame(0);
  EXPECT_EQ(input.stick(StickRole::Move), Vec2(1, 0));
  frame(0.25);
  EXPECT_EQ(input.stick(StickRole::Move), Vec2(1, 0)) << "a stick value holds until changed";
  EXPECT_FALSE(input.GetKey("Escape"));
  // The key and the button share the time 0.5, so both must be applied in this one frame.
  frame(0.5);
  EXPECT_TRUE(input.GetKeyDown("Escape"));
  EXPECT_EQ(input.pressed_buttons(), std::vector<std::string>{"BtnUlt"}) << "\"ult\" is the HUD button";
  // Nothing is scripted for this moment; the release comes from the passing of the frame alone.
  frame(0.6);
  EXPECT_FALSE(input.GetKey("Escape")) << "a key lasts one frame";
  EXPECT_TRUE(input.GetKeyUp("Escape"));
  EXPECT_TRUE(input.pressed_buttons().empty());
  // The stick has held (1, 0) since time 0 and returns to rest only because of the scripted "1
  // move 0 0".
  frame(1.0);
  EXPECT_EQ(input.stick(StickRole::Move), Vec2(0, 0));
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Began);
  EXPECT_EQ(input.touches[0].position, Vec2(480, 270)) << "canvas point mapped onto the screen";
  // A tap covers two frames: Began when it falls due, then Ended in the next, still listed. It is
  // gone in the third.
  frame(1.1);
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Ended);
  frame(1.2);
  EXPECT_TRUE(input.touches.empty());
}

// Only a regular file is a script: a folder is not an empty script, and a FIFO is refused at once
// (the child's alarm ends a hang).
TEST(InputScriptTest, LoadRefusesWhatIsNotARegularFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-script-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // Copied after mkdtemp, which writes the real folder name over the X's in `pattern`.
  const std::string folder = pattern, fifo = pattern + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);
    // The exit code tells which load went wrong: 1 the folder, 2 the FIFO, 3 the missing file. A
    // gtest failure recorded in the child would not reach the parent. _exit skips the exit
    // handlers and the buffered output inherited from the runner.
    InputScript script;
    std::string error;
    if (script.Load(folder, &error) ||
        error != folder + ": cannot open the input script (" + folder + " is not a regular file)")
      ::_exit(1);
    if (script.Load(fifo, &error) || error.find("not a regular file") == std::string::npos) ::_exit(2);
    if (script.Load(folder + "/none", &error) || error.find("No such file or directory") == std::string::npos)
      ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  // Waiting comes before remove_all, so the child has finished with the folder when it is deleted.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::filesystem::remove_all(folder);
  // A child ended by the alarm did not exit normally, so WIFEXITED is false and a hang fails here
  // too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

}  // namespace
}  // namespace emberfall
