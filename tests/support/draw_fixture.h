#pragma once
// Test support for the drawing and UI tests: a world with the engine's systems, a data folder
// of solid-coloured test sprites, software-rendered frames read back pixel by pixel, and a
// behaviour that counts button operations and particle hits.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine_systems.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "support/probe_behaviour.h"

namespace emberfall::test {

/// Counts its "Count" operation and the particle hits it is told of.
class ClickCounter : public Behaviour {
 public:
  int clicks = 0;
  std::vector<std::string> hits;  // names of the objects hit
  void Count() { ++clicks; }
  void OnParticleHit(GameObject& other) override { hits.push_back(other.name()); }
};

inline void RegisterDrawTestTypes() {
  static const bool done = [] {
    RegisterProbeTypes();
    TypeRegistry::Get().Register<ClickCounter>("ClickCounter");
    TypeRegistry::Get().Operation<ClickCounter>("Count", &ClickCounter::Count);
    return true;
  }();
  (void)done;
}

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

/// An SVG of `w` x `h` user units filled with one colour.
inline std::string SolidSvg(int w, int h, const std::string& fill) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " +
         std::to_string(h) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\" fill=\"" + fill + "\"/></svg>";
}

class DrawTest : public ::testing::Test {
 protected:
  DrawTest() : previous_data_(GameDataPath()) {
    RegisterDrawTestTypes();
    data_.Write("sprites/red.svg", SolidSvg(100, 100, "#ff0000"));
    data_.Write("sprites/blue.svg", SolidSvg(100, 100, "#0000ff"));
    data_.Write("sprites/white.svg", SolidSvg(100, 100, "#ffffff"));
    data_.Write("sprites/tall.svg", SolidSvg(20, 100, "#ffffff"));
    // Left half red, right half blue: shows mirroring.
    data_.Write(
        "sprites/halves.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" height=\"100\">"
        "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
        "<rect x=\"50\" y=\"0\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>");
    data_.Write("physics.json", "{}");  // the engine's systems need settings, any will do
    SetGameDataPath(data_.path());
    SpriteLibrary::Get().Clear();
    NewWorld();
  }
  ~DrawTest() override {
    world_.reset();
    SpriteLibrary::Get().Clear();
    SetGameDataPath(previous_data_);
  }

  /// Replaces the world by a fresh one with the engine's systems (for table-driven cases).
  void NewWorld(bool with_systems = true) {
    world_.reset();  // first: a world remembers the one current before it
    picture_ = nullptr;
    world_ = std::make_unique<World>();
    if (with_systems) InstallSystems(*world_, WorldSetup{true});
  }

  World& world() { return *world_; }
  Renderer& renderer() { return *world_->system<Renderer>(); }

  /// A main camera at (x, y) showing `half_height` world units above and below its middle.
  Camera* MakeCamera(float x = 0, float y = 0, float half_height = 5) {
    GameObject* o = world().CreateObject("Main Camera");
    o->set_tag("MainCamera");
    o->transform().set_position({x, y, -10});
    auto* c = o->Add<Camera>();
    c->orthographicSize = half_height;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }

  /// Renders the world now in software and keeps the picture for Pixel().
  void Render(int w, int h) {
    picture_ = renderer().RenderNow(world(), w, h);
    ASSERT_NE(picture_, nullptr);
  }
  /// A pixel of the last picture, (0, 0) being the top-left.
  Rgba Pixel(int x, int y) const {
    const auto* row = static_cast<const Uint32*>(picture_->pixels) + y * (picture_->pitch / 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(row[x], picture_->format, &r, &g, &b, &a);
    return {r, g, b, a};
  }

  static constexpr Rgba kBlack{0, 0, 0, 255};
  static constexpr Rgba kRed{255, 0, 0, 255};
  static constexpr Rgba kBlue{0, 0, 255, 255};
  static constexpr Rgba kWhite{255, 255, 255, 255};

  TempDataDir data_;
  std::string previous_data_;
  std::unique_ptr<World> world_;
  SDL_Surface* picture_ = nullptr;
};

}  // namespace emberfall::test
