// The world pass of the renderer on software-rendered frames: where sprites land, the drawing
// order, tint, mirroring and turning, the camera's mappings, sprite bounds, and the caches
// that keep unchanged sprites and texts from being made again.

#include "platform/render/renderer.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/data/data_loader.h"
#include "platform/data/record.h"
#include "platform/render/camera_noise.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"
#include "support/draw_fixture.h"

namespace emberfall {
namespace {

using test::DrawTest;
using test::Rgba;

/// How many pixels of `made` differ from what the font rendered (`rendered`, which it frees):
/// in coverage, or in colour where covered. -1 when the sizes differ.
int PixelsDifferingFromFont(const SDL_Surface* made, SDL_Surface* rendered) {
  SDL_Surface* expected =
      rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(rendered);
  int differ = -1;
  if (made && expected && made->w == expected->w && made->h == expected->h) {
    differ = 0;
    for (int y = 0; y < made->h; ++y)
      for (int x = 0; x < made->w; ++x) {
        const Uint32 a = static_cast<const Uint32*>(made->pixels)[y * made->pitch / 4 + x];
        const Uint32 b = static_cast<const Uint32*>(expected->pixels)[y * expected->pitch / 4 + x];
        differ += (a >> 24) != (b >> 24) || ((a >> 24) != 0 && a != b);
      }
  }
  SDL_FreeSurface(expected);
  return differ;
}

class RenderTest : public DrawTest {
 protected:
  SpriteRenderer* MakeSprite(const std::string& sprite, Vec3 position, int order = 0, int layer = 0) {
    GameObject* o = world().CreateObject(sprite);
    o->transform().set_position(position);
    auto* s = o->Add<SpriteRenderer>();
    s->sprite = {sprite};
    s->sortingOrder = order;
    s->sortingLayer = layer;
    return s;
  }
};

// A 200 x 100 target showing 5 units above and below the camera: 10 pixels per unit, so a
// 1 x 1 sprite covers 10 x 10 pixels around its middle.
struct PlacementCase {
  const char* what;
  Vec2 camera;
  Vec3 sprite;
  float scale;
  int center_x, center_y;  // target pixels, origin top-left
  int half;                // half the covered size, pixels
};

TEST_F(RenderTest, SpriteCoversThePixelsOfItsWorldBox) {
  const PlacementCase cases[] = {
      {"middle of the view", {0, 0}, {0, 0, 0}, 1, 100, 50, 5},
      {"right and up", {0, 0}, {3, 2, 0}, 1, 130, 30, 5},
      {"left and down", {0, 0}, {-4, -3, 0}, 1, 60, 80, 5},
      {"camera moved", {2, -1}, {3, 2, 0}, 1, 110, 20, 5},
      {"scaled twice", {0, 0}, {1, 1, 0}, 2, 110, 40, 10},
      {"z does not matter", {0, 0}, {3, 2, 7}, 1, 130, 30, 5},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    MakeCamera(c.camera.x, c.camera.y, 5);
    SpriteRenderer* s = MakeSprite("red", c.sprite);
    s->game_object().transform().set_local_scale({c.scale, c.scale, 1});
    Render(200, 100);
    EXPECT_EQ(Pixel(c.center_x, c.center_y), kRed);
    EXPECT_EQ(Pixel(c.center_x - c.half + 1, c.center_y - c.half + 1), kRed);
    EXPECT_EQ(Pixel(c.center_x + c.half - 1, c.center_y + c.half - 1), kRed);
    EXPECT_EQ(Pixel(c.center_x - c.half - 1, c.center_y), kBlack);
    EXPECT_EQ(Pixel(c.center_x + c.half + 1, c.center_y), kBlack);
    EXPECT_EQ(Pixel(c.center_x, c.center_y - c.half - 1), kBlack);
    EXPECT_EQ(Pixel(c.center_x, c.center_y + c.half + 1), kBlack);
  }
}

TEST_F(RenderTest, NothingIsDrawnWithoutACameraOrWhenHidden) {
  SpriteRenderer* s = MakeSprite("red", {0, 0, 0});
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack) << "no camera";
  MakeCamera();
  s->enabled = false;
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack) << "disabled";
  s->enabled = true;
  s->game_object().SetActive(false);
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack) << "inactive";
  s->game_object().SetActive(true);
  world().Destroy(&s->game_object());
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack) << "destruction asked for";
}

struct OrderCase {
  const char* what;
  int red_layer, red_order;
  int blue_layer, blue_order;
  Rgba on_top;
};

TEST_F(RenderTest, OverlapsFollowLayerThenOrderThenEntry) {
  // Red enters the scene first in every case.
  const OrderCase cases[] = {
      {"higher order on top", 0, 1, 0, 0, kRed},      {"lower order below", 0, -1, 0, 0, kBlue},
      {"layer beats order", 1, -50, 0, 50, kRed},     {"lower layer below", 0, 50, 1, -50, kBlue},
      {"a tie goes to the later", 0, 3, 0, 3, kBlue},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    MakeCamera();
    MakeSprite("red", {0, 0, 0}, c.red_order, c.red_layer);
    MakeSprite("blue", {0.5f, 0, 0}, c.blue_order, c.blue_layer);
    Render(200, 100);
    EXPECT_EQ(Pixel(103, 50), c.on_top) << "the overlap";
    EXPECT_EQ(Pixel(97, 50), kRed) << "red alone";
    EXPECT_EQ(Pixel(108, 50), kBlue) << "blue alone";
  }
}

// Hundreds of drawables in cells of three, entered round by round (each cell's first, then
// each one's second...), with keys that tie or not: each cell shows the one of highest layer,
// then order, then entry; with a few distinct keys and with more than a frame usually has.
TEST_F(RenderTest, CrowdsFollowLayerThenOrderThenEntryWithFewKeysOrMany) {
  struct Case {
    const char* what;
    int layers, orders;
  };
  const Case cases[] = {{"few keys", 2, 3}, {"many keys", 3, 150}};
  const char* names[] = {"red", "blue", "white"};
  const Rgba colours[] = {kRed, kBlue, kWhite};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    MakeCamera();
    struct Top {
      int layer = 0, order = 0, entered = -1, colour = 0;
    };
    std::vector<Top> tops(200);
    int entered = 0;
    for (int round = 0; round < 3; ++round)
      for (int cell = 0; cell < 200; ++cell, ++entered) {
        const int pick = (cell * 7 + round * 5) % 3;
        const unsigned hash = static_cast<unsigned>(cell * 2654435761u + round * 40503u) >> 7;
        const int layer = static_cast<int>(hash % c.layers) - 1,
                  order = static_cast<int>(hash / 7 % c.orders) - 1;
        MakeSprite(names[pick], {cell % 20 - 9.5f, cell / 20 - 4.5f, 0}, order, layer);
        Top& top = tops[cell];
        if (top.entered < 0 || layer > top.layer || (layer == top.layer && order >= top.order))
          top = {layer, order, entered, pick};
      }
    Render(200, 100);
    for (int cell = 0; cell < 200; ++cell)
      EXPECT_EQ(Pixel(5 + cell % 20 * 10, 95 - cell / 20 * 10), colours[tops[cell].colour])
          << "cell " << cell;
  }
}

TEST_F(RenderTest, LayersFromTheOverUiLayerAreDrawnOverTheOverlayCanvases) {
  // clang-format off
  struct Case { int layer; Rgba on_top; };
  const Case cases[] = {{Renderer::kOverUiLayer - 1, kBlue}, {Renderer::kOverUiLayer, kRed},
                        {Renderer::kOverUiLayer + 5, kRed}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    NewWorld();
    MakeCamera();
    MakeSprite("red", {0, 0, 0}, 0, c.layer);
    // A blue overlay image over the whole screen.
    GameObject* canvas = world().CreateObject("Hud");
    canvas->Add<Canvas>();
    GameObject* panel = world().CreateObject("Panel", canvas);
    auto* r = panel->Add<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    panel->Add<Image>()->sprite = Sprite{"blue"};
    Render(200, 100);
    EXPECT_EQ(Pixel(100, 50), c.on_top);
    EXPECT_EQ(Pixel(10, 10), kBlue);
  }
}

TEST(CameraTest, TheOrthographicSizeSpansTheHeightOrTheShorterSide) {
  // clang-format off
  struct Case { bool shorter; Vec2 screen; float ppu; };
  const Case cases[] = {
    {false, {1280, 720}, 72}, {false, {720, 1280}, 128},
    {true, {1280, 720}, 72}, {true, {720, 1280}, 72}, {true, {1000, 1000}, 100},
  };
  // clang-format on
  for (const Case& c : cases) {
    Camera cam;
    cam.orthographicSize = 5;
    cam.fitShorterSide = c.shorter;
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(c.screen), c.ppu)
        << c.shorter << " " << c.screen.x << "x" << c.screen.y;
  }
}

TEST_F(RenderTest, ShownSpritesAreMadeInTheFrameTheyJoinHiddenOnesWithinHalfASecondAndAllAreKept) {
  MakeCamera();
  SpriteRenderer* hidden = MakeSprite("red", {0, 0, 0});
  hidden->enabled = false;  // as a template's sprite is: never drawn itself
  SpriteRenderer* shown = MakeSprite("blue", {3, 0, 0});
  Render(200, 100);
  TextureCache* cache = renderer().capture_textures();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->sprite_rasters(), 1) << "the first frame waits only for what it shows";
  // The background starts in the next frame and is taken in 30 frames after.
  for (int i = 0; i < 30; ++i) Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 1) << "the hidden one is taken in at a set frame, not when it is done";
  Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 2) << "and by then at the size it would be drawn";
  // Unused for far longer than the cache keeps a texture: still there when first drawn.
  for (int i = 0; i < 1300; ++i) cache->EndFrame();
  hidden->enabled = true;
  Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 2) << "the first draw rasterised nothing";
  EXPECT_EQ(Pixel(100, 50), kRed);

  // A picture the sprite may be switched to is made with it, in the background.
  SpriteRenderer* mark = MakeSprite("white", {-3, 0, 0});
  mark->alsoPrepare = {Sprite{"red"}, Sprite{"tall"}};
  for (int i = 0; i < 32; ++i) Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 4) << "white and tall; red at this size is made already";
  mark->sprite = Sprite{"tall"};
  Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 4) << "the switch rasterised nothing";

  // Switched to before the background has it, a picture is made at its draw, once.
  SpriteRenderer* early = MakeSprite("white", {0, 3, 0});
  early->game_object().transform().set_local_scale({2, 2, 1});
  early->alsoPrepare = {Sprite{"halves"}};
  Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 5);
  early->sprite = Sprite{"halves"};
  Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 6);
  for (int i = 0; i < 40; ++i) Render(200, 100);
  EXPECT_EQ(cache->sprite_rasters(), 6) << "the background's copy is dropped";
  (void)shown;
}

/// A drawable that notes each time it is prepared.
class PrepareProbe : public Drawable {
 public:
  static std::vector<std::string>& Prepared() {
    static std::vector<std::string> names;
    return names;
  }
  void Prepare(const RenderContext&) override { Prepared().push_back(game_object().name()); }
  void Draw(const RenderContext&) override {}
};

// Headless frames prepare nothing, so drawables pile up waiting for it; those that go leave
// holes that are squeezed out later. The first drawn frame prepares each drawable still there
// once, in the order they joined, and none that has gone.
TEST_F(RenderTest, DrawablesThatComeAndGoBeforeTheFirstDrawnFrameArePreparedOnceIfStillThere) {
  static const bool registered = [] {
    TypeRegistry::Get().Register<PrepareProbe>("PrepareProbe");
    return true;
  }();
  (void)registered;
  MakeCamera();
  PrepareProbe::Prepared().clear();
  std::vector<GameObject*> made;
  auto make = [&](int n) {
    for (int i = 0; i < n; ++i) {
      made.push_back(world().CreateObject(std::string("P").append(std::to_string(made.size()))));
      made.back()->Add<PrepareProbe>();
    }
  };
  auto destroy = [&](std::initializer_list<int> which) {
    for (int i : which) world().Destroy(made[i]);
    world().Frame(1 / 60.f);  // headless: the renderer compacts, nothing is prepared
  };
  make(8);
  destroy({0, 2, 3});
  destroy({5, 6});  // over half of the list is holes now
  make(3);
  renderer().PrepareAgain(*made[1]->Get<PrepareProbe>());  // waiting already: still once
  destroy({9});
  renderer().PrepareAgain(*made[4]->Get<PrepareProbe>());
  Render(200, 100);
  EXPECT_EQ(PrepareProbe::Prepared(), (std::vector<std::string>{"P1", "P4", "P7", "P8", "P10"}));
  PrepareProbe::Prepared().clear();
  renderer().PrepareAgain(*made[4]->Get<PrepareProbe>());
  renderer().PrepareAgain(*made[4]->Get<PrepareProbe>());
  destroy({1});
  Render(200, 100);
  EXPECT_EQ(PrepareProbe::Prepared(), (std::vector<std::string>{"P4"}))
      << "asked again after it was prepared";
}

TEST_F(RenderTest, WhatTemplatesDrawIsMadeBeforeTheirFirstCopySpawns) {
  // A shot: a sprite half a unit wide with a spark emitter below it, and a template loaded
  // after the first frame (a bench or a tool asking for one by name).
  data_.Write("templates/Shot.json", R"({"name": "Shot", "scale": 0.5,
    "components": [{"type": "SpriteRenderer", "sprite": "blue"}],
    "children": [{"name": "Sparks", "components": [{"type": "ParticleEmitter", "sprite": "white",
                  "startSize": 0.3, "endSize": 2, "playOnAwake": false}]}]})");
  data_.Write("templates/Mark.json",
              R"({"name": "Mark", "components": [{"type": "SpriteRenderer", "sprite": "tall"}]})");
  DataLoader loader(data_.path());
  world().set_data(&loader);
  MakeCamera();
  GameObject* shot = loader.Template(world(), "Shot");
  ASSERT_NE(shot, nullptr);
  Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  EXPECT_EQ(cache.sprite_rasters(), 0) << "nothing shown: the first frame waits for nothing";
  for (int i = 0; i < 30; ++i) Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 2) << "the shot's sprite and its sparks' raster, within half a second";

  GameObject* copy = world().Spawn(*shot, {0, 0, 0}, kIdentityRotation);
  copy->child(0)->Get<ParticleEmitter>()->Emit(5);
  world().Frame(1 / 60.f);
  Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 2) << "the copy's first draw rasterised nothing";
  EXPECT_EQ(Pixel(100, 50), kWhite) << "sparks over the shot";
  EXPECT_EQ(Pixel(101, 47), kBlue);

  ASSERT_NE(loader.Template(world(), "Mark"), nullptr);
  for (int i = 0; i < 31; ++i) Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 3) << "a template loaded later is made too";
  world().Spawn(*loader.Template(world(), "Mark"), {5, 0, 0}, kIdentityRotation);
  Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 3);
}

TEST_F(RenderTest, ImagesOfHiddenPanelsAreMadeWithTheScene) {
  MakeCamera();
  // An overlay with a closed panel (a menu opened later) holding a picture kept in proportion.
  GameObject* canvas = world().CreateObject("Hud");
  canvas->Add<Canvas>()->referenceResolution = {200, 100};
  GameObject* panel = world().CreateObject("Panel", canvas);
  auto* r = panel->Add<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  panel->SetActive(false);
  GameObject* picture = world().CreateObject("Picture", panel);
  auto* pr = picture->Add<UiRect>();
  pr->size = {80, 40};
  auto* image = picture->Add<Image>();
  image->sprite = Sprite{"tall"};
  image->preserveAspect = true;  // 8 x 40 inside its 80 x 40 box
  for (int i = 0; i < 31; ++i) Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  EXPECT_EQ(cache.sprite_rasters(), 1);
  panel->SetActive(true);
  Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 1) << "opening the panel rasterised nothing";
  EXPECT_EQ(Pixel(100, 50), kWhite);
  EXPECT_EQ(Pixel(90, 50), kBlack) << "kept in proportion";
}

TEST_F(RenderTest, PicturesAnEmptyImageShowsLaterAreMadeAheadWhenToldBeforeOrAfterItsCanvasIsPrepared) {
  // A button that starts without a picture, as a skill button does until a skill is picked up.
  struct Case {
    const char* what;
    bool told_after_first_frame;
  };
  const Case cases[] = {{"told before the first frame", false}, {"told after its canvas was prepared", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    MakeCamera();
    GameObject* canvas = world().CreateObject("Hud");
    canvas->Add<Canvas>()->referenceResolution = {200, 100};
    GameObject* button = world().CreateObject("Button", canvas);
    button->Add<UiRect>()->size = {40, 40};
    auto* image = button->Add<Image>();
    if (!c.told_after_first_frame) image->ShowsLater(Sprite{"red"});
    Render(200, 100);
    TextureCache& cache = *renderer().capture_textures();
    EXPECT_EQ(cache.sprite_rasters(), 0) << "nothing shown, nothing waited for";
    if (c.told_after_first_frame) image->ShowsLater(Sprite{"red"});
    image->ShowsLater(Sprite{"red"});  // told twice: asked for once
    for (int i = 0; i < 32; ++i) Render(200, 100);
    EXPECT_EQ(cache.sprite_rasters(), 1) << "made in the background at the button's size";
    image->sprite = Sprite{"red"};
    Render(200, 100);
    EXPECT_EQ(cache.sprite_rasters(), 1) << "the first show rasterised nothing";
    EXPECT_EQ(Pixel(100, 50), kRed);
  }
}

/// A record with a sprite and a list of them, as weapons and skills have.
struct LookRecord : Record {
  Sprite icon;
  std::vector<Sprite> frames;
  void Fields(FieldList& f) override {
    f.Add("icon", icon);
    f.Add("frames", frames);
  }
};

TEST_F(RenderTest, PicturesARecordFieldSwapsInAreMadeWithTheOneShown) {
  static const bool registered = [] {
    TypeRegistry::Get().RegisterRecord<LookRecord>("LookRecord");
    return true;
  }();
  (void)registered;
  data_.Write("records/Cold.json",
              R"({"type": "LookRecord", "fields": {"icon": "blue", "frames": ["red"]}})");
  data_.Write("records/Warm.json",
              R"({"type": "LookRecord", "fields": {"icon": "white", "frames": ["halves"]}})");
  DataLoader loader(data_.path());
  world().set_data(&loader);
  ASSERT_TRUE(loader.FindRecord("Cold") && loader.FindRecord("Warm"));
  MakeCamera();
  // The icon of the one in use on the HUD, and its first frame in the world.
  GameObject* canvas = world().CreateObject("Hud");
  canvas->Add<Canvas>()->referenceResolution = {200, 100};
  GameObject* icon = world().CreateObject("Icon", canvas);
  icon->Add<UiRect>()->size = {30, 30};
  auto* image = icon->Add<Image>();
  image->sprite = Sprite{"blue"};
  SpriteRenderer* held = MakeSprite("red", {3, 0, 0});
  for (int i = 0; i < 32; ++i) Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  EXPECT_EQ(cache.sprite_rasters(), 4) << "blue and white for the icon, red and halves in the world";
  image->sprite = Sprite{"white"};
  held->sprite = Sprite{"halves"};
  Render(200, 100);
  EXPECT_EQ(cache.sprite_rasters(), 4) << "the swap rasterised nothing";
  EXPECT_EQ(Pixel(130, 50), kBlue) << "the right half of halves";
  EXPECT_EQ(Pixel(100, 50), kWhite) << "the icon";
}

TEST_F(RenderTest, ASlidersFillIsMadeAtTheSizesItShrinksThrough) {
  MakeCamera();
  // A bar 180 x 24 on a 200 x 100 overlay whose fill, a square picture, is stretched over the
  // part filled: its width sets its raster while it is wider than tall.
  GameObject* canvas = world().CreateObject("Hud");
  canvas->Add<Canvas>()->referenceResolution = {200, 100};
  GameObject* bar = world().CreateObject("Bar", canvas);
  bar->Add<UiRect>()->size = {180, 24};
  GameObject* fill = world().CreateObject("Fill", bar);
  auto* fill_rect = fill->Add<UiRect>();
  fill_rect->size = {0, 0};
  fill->Add<Image>()->sprite = Sprite{"white"};
  auto* slider = bar->Add<Slider>();
  slider->fillRect = Handle<UiRect>(fill_rect);
  slider->set_maxValue(180);
  slider->set_value(180);
  for (int i = 0; i < 32; ++i) Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  const long made = cache.sprite_rasters();
  for (int value = 179; value >= 0; value -= 3) {
    slider->set_value(static_cast<float>(value));
    Render(200, 100);
  }
  EXPECT_EQ(cache.sprite_rasters(), made) << "every width it drained through was made ahead";
  EXPECT_GT(made, 5);
}

TEST_F(RenderTest, ACacheWithoutARendererRasterisesAheadAndUploadsWhenDrawnOrAsked) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(target && sdl);
  {
    TextureCache cache(nullptr);
    cache.set_staged_uploads(true);
    for (const char* name : {"red", "blue", "white", "tall", "halves"}) cache.PrepareSprite(name, 30, 30);
    cache.PrepareSprite("red", 30, 30);  // asked twice, made once
    cache.StartPrepared();               // rasterising while, say, the window's renderer starts
    cache.PrepareSprite("red", 60, 60);  // asked meanwhile: made with the others
    cache.MakePrepared();
    EXPECT_EQ(cache.sprite_rasters(), 0) << "no renderer yet: nothing can be made";
    cache.set_renderer(sdl);
    cache.MakePrepared();
    EXPECT_EQ(cache.sprite_rasters(), 6);
    // Drawn: uploaded then; the rest in UploadStaged. No raster is made again.
    const TextureCache::Texture blue = cache.Sprite("blue", 30, 30);
    ASSERT_NE(blue.texture, nullptr);
    EXPECT_NEAR(blue.width, 30, 1);
    cache.UploadStaged(1000);
    const TextureCache::Texture tall = cache.Sprite("tall", 30, 30);
    ASSERT_NE(tall.texture, nullptr);
    EXPECT_LT(tall.width * 3, tall.height) << "in its own proportions";
    EXPECT_NE(cache.Sprite("red", 60, 60).texture, nullptr);
    EXPECT_EQ(cache.sprite_rasters(), 6);
    // Prepared textures stay however long they go unused.
    for (int i = 0; i < 1300; ++i) cache.EndFrame();
    EXPECT_EQ(cache.texture_count(), 6u);
    cache.PrepareSprite("white", 40, 40);
    cache.StartPrepared();  // left running: the cache waits for it when it goes
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}

TEST_F(RenderTest, BoxesThatComeToTheSameRasterShareIt) {
  MakeCamera();
  Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  const long before = cache.sprite_rasters();
  // "tall" is 20 x 100: any box up to 4 times narrower is covered by its height, at 20 x 100
  // (a health bar's fill at every width it shrinks through).
  TextureCache::Memo memo;
  const TextureCache::Texture first = cache.Sprite("tall", 20, 100, &memo);
  for (int width = 19; width >= 5; --width) {
    const TextureCache::Texture t = cache.Sprite("tall", width, 100, width % 2 ? &memo : nullptr);
    EXPECT_EQ(t.texture, first.texture) << width;
    EXPECT_EQ(t.width, 20);
    EXPECT_EQ(t.height, 100);
  }
  EXPECT_EQ(cache.sprite_rasters(), before + 1);
  // Stretched further, it takes the mean of the two scales: another raster.
  const TextureCache::Texture thin = cache.Sprite("tall", 2, 100, &memo);
  EXPECT_NE(thin.texture, first.texture);
  EXPECT_EQ(thin.width, 6);
  EXPECT_LT(thin.height, 40) << "not its full height";
  EXPECT_EQ(cache.sprite_rasters(), before + 2);
  EXPECT_EQ(cache.Sprite("tall", 10, 100, &memo).texture, first.texture) << "the memo follows the box";
  // A fill draining from 100 x 60 to 61 x 60 (its width sets the raster): a few rasters in
  // steps, each covering its box and at most a step (9 %) larger.
  const long draining = cache.sprite_rasters();
  for (int width = 100; width > 60; --width) {
    const TextureCache::Texture t = cache.Sprite("white", width, 60, &memo);
    EXPECT_GE(t.width, width);
    EXPECT_LE(t.width, width * 1.1 + 1);
  }
  EXPECT_LE(cache.sprite_rasters() - draining, 7) << "eight steps an octave; 100 to 61 is 0.7 of one";
  EXPECT_EQ(cache.Sprite("white", 40, 40).width, 40) << "in proportion: exactly its box";
  EXPECT_EQ(cache.Sprite("nothing", 10, 10, &memo).texture, nullptr);
}

TEST_F(RenderTest, ColourTintsTheSprite) {
  MakeCamera();
  SpriteRenderer* s = MakeSprite("white", {0, 0, 0});
  s->color = {0, 1, 0, 1};
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), (Rgba{0, 255, 0, 255}));
  s->color = {1, 0, 1, 0.5f};
  Render(200, 100);
  const Rgba half = Pixel(100, 50);
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_EQ(half.g, 0);
  EXPECT_NEAR(half.b, 128, 2);
  s->color.a = 0;
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack);
}

struct MirrorCase {
  const char* what;
  bool flip_x;
  Vec3 euler;  // degrees
  Vec3 scale;
  bool mirrored;
};

TEST_F(RenderTest, FlipsTurnsAndNegativeScalesMirror) {
  const MirrorCase cases[] = {
      {"as authored", false, {0, 0, 0}, {1, 1, 1}, false},
      {"flipX", true, {0, 0, 0}, {1, 1, 1}, true},
      {"half a turn about y", false, {0, 180, 0}, {1, 1, 1}, true},
      {"flipX and half a turn about y", true, {0, 180, 0}, {1, 1, 1}, false},
      {"negative x scale", false, {0, 0, 0}, {-1, 1, 1}, true},
      {"half a turn about z also swaps the halves", false, {0, 0, 180}, {1, 1, 1}, true},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    MakeCamera();
    SpriteRenderer* s = MakeSprite("halves", {0, 0, 0});
    s->flipX = c.flip_x;
    s->game_object().transform().set_rotation(RotationEuler(c.euler));
    s->game_object().transform().set_local_scale(c.scale);
    Render(200, 100);
    EXPECT_EQ(Pixel(97, 50), c.mirrored ? kBlue : kRed);
    EXPECT_EQ(Pixel(103, 50), c.mirrored ? kRed : kBlue);
  }
}

TEST_F(RenderTest, AQuarterTurnLaysATallSpriteOnItsSide) {
  MakeCamera(0, 0, 1);                                // 50 pixels per unit
  SpriteRenderer* s = MakeSprite("tall", {0, 0, 0});  // 0.2 x 1 units: 10 x 50 pixels
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 30), kWhite);
  EXPECT_EQ(Pixel(120, 50), kBlack);
  s->game_object().transform().set_rotation(RotationZ(90));
  Render(200, 100);
  EXPECT_EQ(Pixel(120, 50), kWhite);
  EXPECT_EQ(Pixel(80, 50), kWhite);
  EXPECT_EQ(Pixel(100, 30), kBlack);
}

TEST_F(RenderTest, BoundsAreTheWorldBoxOfTheDrawnSprite) {
  SpriteRenderer* s = MakeSprite("tall", {2, 3, 0});
  EXPECT_NEAR(s->local_size().x, 0.2f, 1e-5f);
  EXPECT_NEAR(s->local_size().y, 1.0f, 1e-5f);
  Bounds b = s->bounds();
  EXPECT_NEAR(b.min.x, 1.9f, 1e-5f);
  EXPECT_NEAR(b.max.y, 3.5f, 1e-5f);
  s->game_object().transform().set_rotation(RotationZ(90));
  s->game_object().transform().set_local_scale({2, 2, 1});
  b = s->bounds();
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
  EXPECT_NEAR(b.size().y, 0.4f, 1e-4f);
  EXPECT_NEAR(b.center().x, 2.0f, 1e-4f);
  s->size = {3, 1};
  s->game_object().transform().set_rotation(RotationZ(0));
  s->game_object().transform().set_local_scale({1, 1, 1});
  EXPECT_NEAR(s->bounds().size().x, 3.0f, 1e-5f) << "an authored size overrides the SVG's";
  s->sprite = {};
  s->size = {0, 0};
  EXPECT_EQ(s->bounds().size(), Vec3(0, 0, 0));
}

TEST_F(RenderTest, AMissingSpriteIsLoggedOnceAndDrawsNothing) {
  test::LogCapture log;
  MakeCamera();
  MakeSprite("no_such_sprite", {0, 0, 0});
  Render(200, 100);
  Render(200, 100);
  EXPECT_EQ(Pixel(100, 50), kBlack);
  EXPECT_EQ(log.errors().size(), 1u);
}

struct MappingCase {
  Vec2 screen;
  float half_height;
  Vec3 camera;
  Vec3 world;
  Vec3 screen_point;
};

TEST_F(RenderTest, CameraMapsWorldToScreenAndBack) {
  const MappingCase cases[] = {
      {{1920, 1080}, 5, {0, 0, -10}, {0, 0, 0}, {960, 540, 10}},
      {{1920, 1080}, 5, {2, 3, -10}, {3, 3, 0}, {1068, 540, 10}},
      {{1920, 1080}, 5, {2, 3, -10}, {2 - 960 / 108.0f, -2, 0}, {0, 0, 10}},
      {{1280, 720}, 9, {-4, 1, -10}, {-4, 10, 5}, {640, 720, 15}},
      {{800, 1000}, 2.5f, {0, 0, 0}, {1, -1, 0}, {600, 300, 0}},
  };
  for (const MappingCase& c : cases) {
    NewWorld(false);
    Camera* cam = MakeCamera(c.camera.x, c.camera.y, c.half_height);
    cam->game_object().transform().set_position(c.camera);
    const Vec3 s = cam->WorldToScreenPoint(c.world, c.screen);
    EXPECT_NEAR(s.x, c.screen_point.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen_point.y, 1e-3f);
    EXPECT_NEAR(s.z, c.screen_point.z, 1e-4f);
    const Vec3 back = cam->ScreenToWorldPoint(c.screen_point, c.screen);
    EXPECT_NEAR(back.x, c.world.x, 1e-4f);
    EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    EXPECT_NEAR(back.z, c.world.z, 1e-4f);
  }
}

TEST_F(RenderTest, CameraMappingsUseTheInputScreenAndTheView) {
  Camera* cam = MakeCamera(1, 0, 5);
  world().input().screen_size = {200, 100};
  EXPECT_EQ(cam->WorldToScreenPoint({1, 0, 0}), Vec3(100, 50, 10));
  // A difference of two mapped pixel points is the pixel difference times pixels per unit.
  const Vec3 a = cam->WorldToScreenPoint({10, 20, -10}), b = cam->WorldToScreenPoint({13, 24, -10});
  EXPECT_NEAR(b.x - a.x, 30, 1e-3f);
  EXPECT_NEAR(b.y - a.y, 40, 1e-3f);
  cam->view_offset = {0.5f, 0, 0};
  EXPECT_EQ(cam->WorldToScreenPoint({1.5f, 0, 0}), Vec3(100, 50, 10)) << "the noise moves the view";
  EXPECT_EQ(Camera::Main(world()), cam);
  cam->enabled = false;
  EXPECT_EQ(Camera::Main(world()), nullptr);
}

TEST_F(RenderTest, NoiseShakesTheViewWithinItsAmplitudeAndNeverMovesTheObject) {
  Camera* cam = MakeCamera(0, 0, 5);
  auto* noise = cam->game_object().Add<CameraNoise>();
  noise->amplitude = 0.2f;
  for (int i = 0; i < 30; ++i) world().Frame(1 / 60.0f);
  EXPECT_EQ(cam->view_offset, Vec3(0, 0, 0)) << "gain 0 is still";
  noise->amplitudeGain = 3;
  float largest = 0;
  for (int i = 0; i < 120; ++i) {
    world().Frame(1 / 60.0f);
    largest = std::max(largest, glm::length(Vec2(cam->view_offset)));
    EXPECT_LE(std::abs(cam->view_offset.x), 0.6f + 1e-5f);
    EXPECT_LE(std::abs(cam->view_offset.y), 0.6f + 1e-5f);
  }
  EXPECT_GT(largest, 0.05f);
  EXPECT_EQ(cam->game_object().transform().position(), Vec3(0, 0, -10));
  noise->amplitudeGain = 0;
  world().Frame(1 / 60.0f);
  EXPECT_EQ(cam->view_offset, Vec3(0, 0, 0));
}

TEST_F(RenderTest, ALineIsDrawnBetweenItsPoints) {
  MakeCamera();
  GameObject* o = world().CreateObject("Laser");
  o->transform().set_position({-3, 0, 0});
  auto* line = o->Add<LineRenderer>();
  line->startColor = line->endColor = {1, 0, 0, 1};
  line->startWidth = line->endWidth = 0.4f;
  line->useWorldSpace = false;
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {6, 0, 0});
  Render(200, 100);
  EXPECT_EQ(Pixel(80, 50), kRed) << "from -3 to 3 in the object's space";
  EXPECT_EQ(Pixel(125, 50), kRed);
  EXPECT_EQ(Pixel(65, 50), kBlack);
  EXPECT_EQ(Pixel(100, 44), kBlack) << "0.4 units wide";
  line->useWorldSpace = true;
  Render(200, 100);
  EXPECT_EQ(Pixel(80, 50), kBlack) << "now from 0 to 6 in the world";
  EXPECT_EQ(Pixel(150, 50), kRed);
}

// A crowd drawn on several threads, which place the drawables all at once before they are drawn
// in order, makes the very picture one thread makes, frame after frame as it moves and as some
// of its sprites switch to other pictures.
TEST_F(RenderTest, ACrowdDrawnOnSeveralThreadsMakesThePictureOfOne) {
  MakeCamera(0, 0, 5);
  Random rng(7);
  const char* names[] = {"red", "blue", "white", "tall", "halves"};
  GameObject* group = world().CreateObject("Group");
  group->transform().set_position({1, -0.5f, 0});
  group->transform().set_rotation(RotationEuler({0, 0, 30}));
  group->transform().set_local_scale({1.5f, 0.75f, 1});
  std::vector<SpriteRenderer*> crowd;
  for (int i = 0; i < 600; ++i) {
    SpriteRenderer* s = MakeSprite(names[i % 5], {rng.Range(-11.0f, 11.0f), rng.Range(-6.5f, 6.5f), 0}, i % 7,
                                   i % 3 == 0 ? 1 : 0);
    Transform& t = s->game_object().transform();
    t.set_rotation(RotationEuler({i % 11 == 0 ? 180.0f : 0.0f, 0, rng.Range(0.0f, 360.0f)}));
    t.set_local_scale(Vec3(rng.Range(0.2f, 1.6f)));
    if (i % 4 == 0) s->game_object().SetParent(group);
    s->color = {1, rng.Range(0.3f, 1.0f), 1, rng.Range(0.2f, 1.0f)};
    s->flipX = i % 6 == 0;
    s->flipY = i % 9 == 0;
    if (i % 10 == 0) s->size = {0.3f, 1.7f};
    crowd.push_back(s);
  }
  auto picture = [&](unsigned threads) {
    renderer().set_capture_threads(threads);
    Render(320, 180);
    const auto* pixels = static_cast<const uint32_t*>(picture_->pixels);
    return std::vector<uint32_t>(pixels, pixels + picture_->h * (picture_->pitch / 4));
  };
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const std::vector<uint32_t> several = picture(4);
    ASSERT_EQ(renderer().capture_threads(), 4u);
    const std::vector<uint32_t> one = picture(1);
    EXPECT_TRUE(several == one) << "the pictures differ";
    const auto background = static_cast<long>(std::count(one.begin(), one.end(), one.front()));
    EXPECT_LT(background, static_cast<long>(one.size() / 4)) << "the crowd covers most of the picture";
    for (size_t i = 0; i < crowd.size(); ++i) {
      Transform& t = crowd[i]->game_object().transform();
      t.set_position(t.position() + Vec3(0.07f * (i % 5), -0.05f * (i % 3), 0));
      if (i % 13 == 0) crowd[i]->sprite = {names[(i + frame + 1) % 5]};
    }
  }
}

TEST_F(RenderTest, UnchangedTextsAndSpritesAreNotMadeAgain) {
  MakeCamera();
  GameObject* a = world().CreateObject("A");
  auto* text = a->Add<TextMesh>();
  text->text = "-20";
  GameObject* b = world().CreateObject("B");
  b->transform().set_position({2, 0, 0});
  auto* same = b->Add<TextMesh>();
  same->text = "-20";
  MakeSprite("red", {-2, 0, 0});
  Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  EXPECT_EQ(cache.text_renders(), 1) << "two texts with the same string share one render";
  EXPECT_EQ(cache.sprite_rasters(), 1);

  for (int i = 0; i < 5; ++i) Render(200, 100);
  EXPECT_EQ(cache.text_renders(), 1);
  EXPECT_EQ(cache.sprite_rasters(), 1);

  text->color = {1, 0, 0, 1};
  a->transform().set_position({0, 1, 0});
  Render(200, 100);
  EXPECT_EQ(cache.text_renders(), 1) << "colour and place cost no render";
  text->text = "-21";
  Render(200, 100);
  EXPECT_EQ(cache.text_renders(), 2);
  text->fontSize = 20;
  Render(200, 100);
  EXPECT_EQ(cache.text_renders(), 3);
  text->bold = true;
  Render(200, 100);
  EXPECT_EQ(cache.text_renders(), 4);
}

TEST_F(RenderTest, NumbersArePutTogetherFromGlyphsRenderedAheadWithTheFontsOwnPixels) {
  MakeCamera();
  GameObject* o = world().CreateObject("Damage");
  auto* number = o->Add<TextMesh>();
  number->text = "-20";
  number->bold = true;
  Render(200, 100);
  for (int i = 0; i < 10; ++i) Render(200, 100);  // the glyphs asked for, a few a frame
  TextureCache& cache = *renderer().capture_textures();
  const long glyphs = cache.glyph_renders();
  EXPECT_GT(glyphs, 10) << "the digits and signs at the size it is drawn";
  const int px = static_cast<int>(std::lround(number->fontSize * kWorldUnitsPerFontSize * 10));
  // Strings made of those glyphs, plain and wrapped in every alignment, have exactly the pixels
  // the font renders; one with kerning (or a glyph not asked for) is rendered by the font.
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", px);
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* text;
    int wrap;
    float align;
    int ttf_align;
  };
  const Case cases[] = {
      {"-7", 0, 0, TTF_WRAPPED_ALIGN_LEFT},       {"-1250", 0, 0.5f, TTF_WRAPPED_ALIGN_CENTER},
      {" : 13", 200, 0, TTF_WRAPPED_ALIGN_LEFT},  {"+4.5%", 200, 0.5f, TTF_WRAPPED_ALIGN_CENTER},
      {"10/10", 201, 1, TTF_WRAPPED_ALIGN_RIGHT}, {"WAVE", 0, 0, TTF_WRAPPED_ALIGN_LEFT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const long composed = cache.composed_texts();
    const TextureCache::Texture t = cache.Text(c.text, px, true, c.wrap, c.align);
    EXPECT_EQ(cache.composed_texts() - composed, std::string(c.text) == "WAVE" ? 0 : 1);
    TTF_SetFontWrappedAlign(font, c.ttf_align);
    EXPECT_EQ(PixelsDifferingFromFont(
                  TextureCache::Pixels(t.texture),
                  TTF_RenderUTF8_Blended_Wrapped(font, c.text, SDL_Color{255, 255, 255, 255}, c.wrap)),
              0);
  }
  TTF_CloseFont(font);
  EXPECT_EQ(cache.glyph_renders(), glyphs) << "no glyph rendered after those asked for";
  // A damage number of any value costs no font rendering.
  for (int value = 1; value < 40; value += 7) {
    number->text = "-" + std::to_string(value * 11);
    Render(200, 100);
  }
  EXPECT_EQ(cache.glyph_renders(), glyphs);
  EXPECT_EQ(cache.composed_texts(), 5 + 1 + 6)
      << "the cases, -20 (its glyphs rendered ahead in its first frame), the six values";
}

// Each size has a font of its own, and only so many stay open. Texts at more sizes than that, in
// turn and then again (their fonts closed and opened anew meanwhile), each have the pixels of a
// font opened at that size: letters rendered by the font, numbers put together from glyphs.
TEST_F(RenderTest, TextsAtManySizesInTurnEachHaveTheirOwnSizesPixels) {
  MakeCamera();
  Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  std::vector<int> sizes;
  for (int px = 9; px < 9 + 3 * 20; px += 3) sizes.push_back(px);  // 20 sizes
  for (int px : sizes) cache.PrepareGlyphs(kNumberGlyphs, px, px % 2 == 1);
  for (int i = 0; i < 60; ++i) cache.MakePrepared();  // the glyphs asked for, a few a call
  const char* const rounds[][2] = {{"Ab", "-17"}, {"Cd", " : 42"}};
  for (const auto& texts : rounds)
    for (int px : sizes)
      for (const char* text : texts) {
        const bool bold = px % 2 == 1;
        SCOPED_TRACE(std::string(text) + " at " + std::to_string(px) + (bold ? " bold" : ""));
        TTF_Font* font = TTF_OpenFont(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                           : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      px);
        ASSERT_NE(font, nullptr);
        const TextureCache::Texture t = cache.Text(text, px, bold, 0, 0);
        EXPECT_EQ(PixelsDifferingFromFont(
                      TextureCache::Pixels(t.texture),
                      TTF_RenderUTF8_Blended_Wrapped(font, text, SDL_Color{255, 255, 255, 255}, 0)),
                  0);
        TTF_CloseFont(font);
      }
  EXPECT_EQ(cache.composed_texts(), 2 * 20) << "every number from the glyphs asked for";
}

// Once a number has been drawn at a size, the frames after it measure that size's number glyphs
// alone and in pairs; new numbers are then put together without measuring them, still with the
// font's own pixels. Strings with other letters are measured as before.
TEST_F(RenderTest, NumbersOfGlyphsMeasuredAheadNeedNoMeasureAndKeepTheFontsPixels) {
  MakeCamera();
  Render(200, 100);
  TextureCache& cache = *renderer().capture_textures();
  for (int px : {26, 41}) {
    SCOPED_TRACE(px);
    cache.PrepareGlyphs(std::string(kNumberGlyphs) + "WAVE", px, true);
    for (int i = 0; i < 10; ++i) cache.MakePrepared();
    const long measures = cache.text_measures();
    cache.Text("-1", px, true, 0, 0);
    EXPECT_EQ(cache.text_measures(), measures + 1) << "the size's first number is measured";
    for (int i = 0; i < 100; ++i) cache.MakePrepared();  // its glyphs measured, a few a frame

    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", px);
    ASSERT_NE(font, nullptr);
    std::vector<std::string> texts = {"0",     " ",     "-7",  " : 13", "+4.5%",
                                      "10/10", "1,000", ":::", "%%",    "  -  "};
    std::mt19937 random(7);
    for (int n = 0; n < 150; ++n) {
      std::string text(1 + random() % 7, ' ');
      for (char& c : text) c = kNumberGlyphs[random() % std::strlen(kNumberGlyphs)];
      texts.push_back(text);
    }
    const long composed = cache.composed_texts(), measured = cache.text_measures();
    for (const std::string& text : texts) {
      SCOPED_TRACE("'" + text + "'");
      const TextureCache::Texture t = cache.Text(text, px, true, 0, 0);
      EXPECT_EQ(PixelsDifferingFromFont(
                    TextureCache::Pixels(t.texture),
                    TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)),
                0);
    }
    EXPECT_EQ(cache.text_measures(), measured) << "no number measured";
    std::set<std::string> made(texts.begin(), texts.end());
    made.erase("-1");  // made already
    EXPECT_EQ(cache.composed_texts() - composed, static_cast<long>(made.size()));
    cache.Text("WAVE 3", px, true, 0, 0);
    EXPECT_EQ(cache.text_measures(), measured + 1) << "letters are not measured ahead";
    TTF_CloseFont(font);
  }
}

TEST_F(RenderTest, WorldTextSitsOnItsObjectByAlignment) {
  MakeCamera();
  GameObject* o = world().CreateObject("Label");
  auto* text = o->Add<TextMesh>();
  text->text = "MMMM";
  text->fontSize = 20;  // 2 units: 20 pixels
  text->alignment = "left";
  Render(200, 100);
  auto lit = [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      for (int y = 40; y < 60; ++y)
        if (Pixel(x, y).r > 128) return true;
    return false;
  };
  EXPECT_TRUE(lit(100, 140));
  EXPECT_FALSE(lit(60, 99));
  text->alignment = "right";
  Render(200, 100);
  EXPECT_TRUE(lit(60, 100));
  EXPECT_FALSE(lit(101, 140));
  ASSERT_NE(text->DisplayText(), nullptr);
  EXPECT_EQ(*text->DisplayText(), "MMMM");
  text->enabled = false;
  EXPECT_EQ(text->DisplayText(), nullptr);
}

TEST_F(RenderTest, ACaptureIsRenderedAtTheFramesDrawingOnlyWhenAskedFor) {
  MakeCamera();
  MakeSprite("red", {0, 0, 0});
  world().Frame(1 / 60.0f);
  EXPECT_EQ(renderer().capture(), nullptr) << "headless frames draw nothing by themselves";
  renderer().RequestCapture(64, 32);
  world().Frame(1 / 60.0f);
  ASSERT_NE(renderer().capture(), nullptr);
  EXPECT_EQ(renderer().capture()->w, 64);
  EXPECT_EQ(renderer().drawn_count(), 1);
}

}  // namespace
}  // namespace emberfall
