// The headless runner's screenshots: rendered in software at the frame they fall due, the
// same picture for the same run, and a failed run when one cannot be taken (2) or written (1).

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace emberfall {
namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(EMBERFALL_DATA_DIR) + "/scenes/draw_demo.json";

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "emberfall-shots-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs emberfall-sim (after the shell text `before`, such as a ulimit); returns its exit status and
/// leaves its error output in `err`.
int Sim(const std::vector<std::string>& args, std::string* err = nullptr, const std::string& before = "") {
  Folder temp;
  std::string command = before + "'" + EMBERFALL_SIM_PATH + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >/dev/null 2>'" + (temp / "err") + "'";
  const int raw = std::system(command.c_str());
  if (err) *err = Read(temp / "err");
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/// The lines the runner wrote itself (a sanitizer build may add its report after them).
std::vector<std::string> RunnerLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("emberfall-sim: ", 0) == 0) lines.push_back(line);
  return lines;
}

struct Picture {
  explicit Picture(const std::string& path) : s(IMG_Load(path.c_str())) {
    if (s) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      s = argb;
    }
  }
  ~Picture() {
    if (s) SDL_FreeSurface(s);
  }
  SDL_Color At(int x, int y) const {
    const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_Color c;
    SDL_GetRGBA(p, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  SDL_Surface* s;
};

TEST(ScreenshotTest, TheDemoSceneIsPhotographedAtTheFramesItNames) {
  Folder out;
  std::string err;
  ASSERT_EQ(Sim({"--scene-file", kDemo, "--seconds", "1.5", "--screenshot", out / "start.png@0",
                 "--screenshot", out / "later.png@1"},
                &err),
            0)
      << err;
  Picture start(out / "start.png"), later(out / "later.png");
  ASSERT_NE(start.s, nullptr);
  ASSERT_NE(later.s, nullptr);
  EXPECT_EQ(later.s->w, 1280);
  EXPECT_EQ(later.s->h, 720);
  // The health bar's fill (70 %) is green near the top-left corner; past 70 % it is not.
  const SDL_Color fill = later.At(100, 44), rest = later.At(280, 44);
  EXPECT_GT(fill.g, fill.r + 40);
  EXPECT_GT(fill.g, fill.b + 40);
  EXPECT_LT(rest.g, 120);
  EXPECT_NE(Read(out / "start.png"), Read(out / "later.png")) << "the trail and the particles moved";
}

TEST(ScreenshotTest, TheSameRunGivesTheSamePicture) {
  Folder out;
  ASSERT_EQ(Sim({"--scene-file", kDemo, "--seconds", "0.5", "--screenshot", out / "a.png@0.5"}), 0);
  ASSERT_EQ(Sim({"--scene-file", kDemo, "--seconds", "0.5", "--screenshot", out / "b.png@0.5"}), 0);
  const std::string a = Read(out / "a.png");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, Read(out / "b.png"));
}

// A shot the run ends before is a bad option (status 2); one that cannot be written is an output
// failure (status 1), and leaves neither a cut-off picture nor its temporary file.
TEST(ScreenshotTest, AShotThatCannotBeTakenOrWrittenFailsTheRun) {
  Folder out;
  std::string err;
  EXPECT_EQ(Sim({"--scene-file", kDemo, "--seconds", "0.5", "--screenshot", out / "late.png@2"}, &err), 2);
  EXPECT_NE(err.find("late.png"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out / "late.png"));
  EXPECT_EQ(
      Sim({"--scene-file", kDemo, "--frames", "2", "--screenshot", out / "no/such/folder/x.png@0"}, &err), 1);
  EXPECT_NE(err.find("x.png"), std::string::npos) << err;
  EXPECT_EQ(Sim({"--scene-file", kDemo, "--frames", "2", "--screenshot", "/dev/full@0"}, &err), 1);
  EXPECT_EQ(RunnerLines(err),
            std::vector<std::string>{
                "emberfall-sim: cannot write the screenshot /dev/full: No space left on device"});
  EXPECT_TRUE(fs::is_empty(fs::path(out / "")));
}

// The disk fills up part-way through the picture (the file size limit, 64 blocks, stands in for it).
TEST(ScreenshotTest, AFullDiskLeavesNoCutOffPicture) {
  Folder out;
  std::string err;
  ASSERT_EQ(Sim({"--scene-file", kDemo, "--frames", "2", "--screenshot", out / "old.png@0"}), 0);
  const std::string old = Read(out / "old.png");
  ASSERT_GT(old.size(), 64u * 1024) << "the picture must not fit under the limit";
  EXPECT_EQ(Sim({"--scene-file", kDemo, "--frames", "3", "--screenshot", out / "new.png@0", "--screenshot",
                 out / "old.png@0"},
                &err, "ulimit -f 64; "),
            1);
  EXPECT_EQ(RunnerLines(err).size(), 2u) << "one line for each picture: " << err;
  EXPECT_NE(err.find("cannot write the screenshot " + out / "new.png"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot write the screenshot " + out / "old.png"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out / "new.png"));
  EXPECT_EQ(Read(out / "old.png"), old) << "the picture already there is untouched";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(out / ""))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary left";
}

}  // namespace
}  // namespace emberfall
