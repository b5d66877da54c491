// How the window is drawn: the choice between the GPU and the software rasteriser, and the
// software window itself, whose frames must be the pixels the software target's capture makes.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/render/line_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/draw_fixture.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

TEST(WindowDrawingTest, TheEnvironmentValueIsReadOrRefused) {
  struct Case {
    const char* value;
    bool valid;
    std::optional<WindowDrawing> asked;
  };
  // Letter case is ignored, but the whole value has to match: " gpu" fails on its leading space
  // and "software,gpu" on its second word. Null, empty and "auto" are valid and ask for nothing,
  // which is a different result from being refused.
  const Case cases[] = {
      {nullptr, true, std::nullopt},
      {"", true, std::nullopt},
      {"auto", true, std::nullopt},
      {"AUTO", true, std::nullopt},
      {"software", true, WindowDrawing::kSoftware},
      {"Software", true, WindowDrawing::kSoftware},
      {"gpu", true, WindowDrawing::kGpu},
      {"GPU", true, WindowDrawing::kGpu},
      {"soft", false, std::nullopt},
      {"opengl", false, std::nullopt},
      {" gpu", false, std::nullopt},
      {"software,gpu", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // Starting from kGpu gives the nullopt rows their force: a parser that accepted "auto" without
    // writing its answer would leave kGpu here and fail the comparison below.
    std::optional<WindowDrawing> asked = WindowDrawing::kGpu;  // overwritten when valid
    EXPECT_EQ(ParseWindowDrawing(c.value, &asked), c.valid);
    if (c.valid) {
      EXPECT_EQ(asked, c.asked);
    }
  }
}

// The folder of device nodes is a temporary one handed to the functions under test, so the results
// do not depend on the graphics hardware of the machine that runs them.
class WindowChoiceTest : public ::testing::Test {
 protected:
  WindowChoiceTest() {
    std::string pattern = (fs::temp_directory_path() / "emberfall-dri-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and is copied to dri_ only
    // afterwards. EXPECT is used because an ASSERT cannot return from a constructor.
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    dri_ = pattern;
  }
  ~WindowChoiceTest() override {
    // The overload taking an error code does not throw when the removal fails, which inside a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(dri_, ignored);
  }
  // A plain file of one zero byte is enough: the tests expect a node to be recognised without
  // being a real device.
  void Node(const std::string& name) { std::ofstream(dri_ / name).put('\0'); }
  WindowDrawing Automatic() const { return ChooseWindowDrawing(std::nullopt, dri_.string()); }

  fs::path dri_;
};

TEST_F(WindowChoiceTest, SoftwareUnlessAGpuRenderNodeIsThere) {
#ifndef __linux__
  GTEST_SKIP() << "the render node rule is Linux's";
#endif
  // The folder fills up step by step, empty, then card0, then card0 beside renderD128, so the last
  // step also shows that a card node does not get in the way of a render node.
  EXPECT_EQ(Automatic(), WindowDrawing::kSoftware) << "an empty folder";
  Node("card0");  // a display controller alone: no render node for GL
  EXPECT_EQ(Automatic(), WindowDrawing::kSoftware) << "card0 only";
  Node("renderD128");
  EXPECT_TRUE(HasRenderNode(dri_.string()));
  EXPECT_EQ(Automatic(), WindowDrawing::kGpu);
  EXPECT_EQ(ChooseWindowDrawing(std::nullopt, (dri_ / "absent").string()), WindowDrawing::kSoftware)
      << "no folder at all";
}

TEST_F(WindowChoiceTest, MesaToldToDrawInSoftwareMeansSoftwareDespiteANode) {
#ifndef __linux__
  GTEST_SKIP() << "the render node rule is Linux's";
#endif
  Node("renderD128");
  // The node is present in each case, so only the third argument can turn the answer to software.
  // Null, empty, "0", "false" and "No" count as not set.
  const struct {
    const char* value;
    WindowDrawing drawing;
  } cases[] = {
      {nullptr, WindowDrawing::kGpu},     {"", WindowDrawing::kGpu},   {"0", WindowDrawing::kGpu},
      {"false", WindowDrawing::kGpu},     {"No", WindowDrawing::kGpu}, {"1", WindowDrawing::kSoftware},
      {"true", WindowDrawing::kSoftware},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(ChooseWindowDrawing(std::nullopt, dri_.string(), c.value), c.drawing);
  }
}

TEST_F(WindowChoiceTest, WhatIsAskedForWinsOverTheFolder) {
  // The folder is still empty here, so the automatic choice would be software; the node added next
  // tips it the other way for the opposite request.
  EXPECT_EQ(ChooseWindowDrawing(WindowDrawing::kGpu, dri_.string()), WindowDrawing::kGpu);
  Node("renderD128");
  EXPECT_EQ(ChooseWindowDrawing(WindowDrawing::kSoftware, dri_.string()), WindowDrawing::kSoftware);
  // A request also outranks the "1" that makes the automatic choice software.
  EXPECT_EQ(ChooseWindowDrawing(WindowDrawing::kGpu, dri_.string(), "1"), WindowDrawing::kGpu);
}

/// A software-drawn window under SDL's offscreen video driver, which has window framebuffers.
class SoftwareWindowTest : public test::DrawTest {
 protected:
  SoftwareWindowTest() {
    // The driver is picked during SDL_InitSubSystem, so the hint has to come first; the override
    // priority puts it above an environment variable. When the driver is missing, window_ stays
    // null and the test skips itself.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (video_) window_ = SDL_CreateWindow("test", 0, 0, 240, 160, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  }
  ~SoftwareWindowTest() override {
    world_.reset();  // its renderer first, then the window it draws into
    if (window_) SDL_DestroyWindow(window_);
    // SDL counts the initialisations of a subsystem, so only one that succeeded is given back.
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

  /// A scene of what draws differently: sprites turned, mirrored, tinted and overlapping, a
  /// line, and a HUD image anchored to a corner.
  void MakeScene() {
    MakeCamera(0.5f, -0.25f, 4);
    // The name serves as both object name and sprite name. Each sprite gets its own sorting order,
    // so overlaps have one defined result, and the renderer is returned for settings such as
    // flipX.
    auto sprite = [&](const char* name, Vec3 at, float angle, Color tint, int order) {
      GameObject* o = world().CreateObject(name);
      o->transform().set_position(at);
      o->transform().set_rotation(RotationZ(angle));
      auto* s = o->Add<SpriteRenderer>();
      s->sprite = {name};
      s->color = tint;
      s->sortingOrder = order;
      return s;
    };
    sprite("halves", {-1.3f, 0.4f, 0}, 30, {1, 1, 1, 1}, 0)->flipX = true;
    sprite("red", {0.2f, -0.6f, 0}, -12.5f, {1, 1, 1, 0.6f}, 1);
    sprite("white", {1.7f, 1.1f, 0}, 0, {0.2f, 0.9f, 0.4f, 1}, 2);
    sprite("tall", {2.4f, -1.2f, 0}, 75, {1, 1, 1, 1}, 3);
    GameObject* laser = world().CreateObject("Laser");
    auto* line = laser->Add<LineRenderer>();
    line->startColor = {1, 0.5f, 0, 1};
    line->endColor = {0, 0.5f, 1, 0.5f};
    line->startWidth = 0.3f;
    line->endWidth = 0.1f;
    line->SetPosition(0, {-3, -2, 0});
    line->SetPosition(1, {3, 1.5f, 0});
    GameObject* hud = world().CreateObject("Hud");
    hud->Add<Canvas>()->referenceResolution = {240, 160};
    GameObject* badge = world().CreateObject("Badge", hud);
    auto* rect = badge->Add<UiRect>();
    rect->anchorMin = rect->anchorMax = {1, 1};  // the top-right corner
    rect->pivot = {1, 1};
    rect->size = {40, 24};
    badge->Add<Image>()->sprite = Sprite{"blue"};
  }

  /// Draws a window frame and compares its framebuffer with the capture of the same frame.
  void ExpectTheCapturesPixels(int width, int height) {
    renderer().Draw(world());
    SDL_Surface* framebuffer = SDL_GetWindowSurface(window_);
    ASSERT_NE(framebuffer, nullptr);
    // The sizes are asserted before the loops, which index the surface by them and would read past
    // its end if it were smaller.
    ASSERT_EQ(framebuffer->w, width);
    ASSERT_EQ(framebuffer->h, height);
    Render(width, height);
    int different = 0, lit = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Uint8 r, g, b;
        // The pitch is in bytes and may include padding, so a quarter of it is the row length in
        // 32-bit pixels. SDL_GetRGB goes by the surface's own format, whatever its channel order.
        SDL_GetRGB(static_cast<const Uint32*>(framebuffer->pixels)[y * (framebuffer->pitch / 4) + x],
                   framebuffer->format, &r, &g, &b);
        const test::Rgba want = Pixel(x, y);
        // The increment runs for each mismatch, but only the first three are reported one by one.
        if (test::Rgba{r, g, b, 255} != want && different++ < 3)
          ADD_FAILURE() << "at " << x << ", " << y << ": " << test::Rgba{r, g, b, 255} << " not " << want;
        lit += want != kBlack;
      }
    EXPECT_EQ(different, 0);
    // Two black pictures would also agree, so over a twentieth of the pixels must be lit: more
    // than 1920 of the 38400 at 240 x 160.
    EXPECT_GT(lit, width * height / 20) << "the scene shows";
  }

  bool video_ = false;
  SDL_Window* window_ = nullptr;
};

TEST_F(SoftwareWindowTest, AFrameIsTheCapturesPictureAlsoAfterAResize) {
  if (!window_) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
  MakeScene();
  renderer().set_window_drawing(WindowDrawing::kSoftware);
  renderer().PrepareForWindow(world(), {240, 160});
  ASSERT_TRUE(renderer().AttachWindow(window_, false));
  ASSERT_EQ(renderer().window_drawing(), WindowDrawing::kSoftware);
  EXPECT_EQ(renderer().backend_name(), "software");
  world().input().screen_size = {240, 160};
  ExpectTheCapturesPixels(240, 160);
  // A new size makes a new framebuffer, which the next frame must fill whole.
  SDL_SetWindowSize(window_, 150, 260);
  // SDL takes in the resize before the next draw. The old surface is no longer valid after it,
  // which is why the helper fetches the surface anew on each call.
  SDL_PumpEvents();
  world().input().screen_size = {150, 260};
  ExpectTheCapturesPixels(150, 260);
}

}  // namespace
}  // namespace emberfall
