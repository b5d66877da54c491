// The drawing layer against baselines that draw the same list of copies, one run printing them
// all: 2,000 sprites, 300 world texts and 500 particles at 1280 x 720 in software. The baselines
// are a bare loop of SDL_RenderCopy (SDL's generic blitter, which cannot turn a sprite), the
// same copies through one thread of our own rasteriser, and through SDL's software renderer
// with SDL_RenderCopyEx per copy. Argument 1 turns every sprite by its own angle (the arena's
// enemies and bullets face where they go); the bare loop then draws them unturned. The texts
// never change, so after the first frame they cost no render at all (text_renders stays at its
// first-frame count).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/core/engine_systems.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/renderer.h"
#include "platform/render/soft_raster.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture_cache.h"

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSprites = 2000, kTexts = 300, kParticles = 500;
constexpr float kHalfHeight = 5;  // 72 pixels per unit

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// One copy of the baselines: a texture (of the baselines' SDL renderer, and the same raster
/// from the drawing layer's cache for our rasteriser), where it goes, its turn and its colour.
struct Copy {
  SDL_Texture* texture;
  const SDL_Surface* pixels;
  SDL_FRect dst;
  float angle;  // degrees counter-clockwise on screen
  SDL_Color color;
  Color tint;
};

SDL_Color Bytes(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

void BM_FrameAgainstBareRenderCopy(benchmark::State& state) {
  const bool turned = state.range(0) != 0;
  RegisterAllTypes();
  World world;
  InstallSystems(world, WorldSetup{true});
  Renderer& renderer = *world.system<Renderer>();
  GameObject* cam = world.CreateObject("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform().set_position({0, 0, -10});
  cam->Add<Camera>()->orthographicSize = kHalfHeight;

  const char* names[] = {"enemy_ranged", "enemy_drill", "enemy_crawler", "bullet_blue",    "bullet_pink",
                         "bullet_enemy", "coin",        "pickup_health", "obstacle_crate", "key"};
  const Color tints[] = {{1, 1, 1, 1}, {1, 0.6f, 0.6f, 1}, {0.7f, 1, 0.8f, 1}, {1, 1, 1, 0.7f}};
  Random rng(42);
  const float half_width = kHalfHeight * kWidth / kHeight;
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < kSprites; ++i) {
    GameObject* o = world.CreateObject("Sprite");
    o->transform().set_position(
        {rng.Range(-half_width + 1, half_width - 1), rng.Range(-kHalfHeight + 1, kHalfHeight - 1), 0});
    auto* s = o->Add<SpriteRenderer>();
    s->sprite = {names[i % 10]};
    s->color = tints[i % 4];
    s->sortingOrder = rng.Range(0, 20);
    if (turned) o->transform().set_rotation(RotationEuler({0, 0, rng.Range(0.0f, 360.0f)}));
    sprites.push_back(s);
  }
  std::vector<TextMesh*> texts;
  for (int i = 0; i < kTexts; ++i) {
    GameObject* o = world.CreateObject("Text");
    o->transform().set_position(
        {rng.Range(-half_width + 1, half_width - 1), rng.Range(-kHalfHeight + 1, kHalfHeight - 1), 0});
    auto* t = o->Add<TextMesh>();
    t->text = std::to_string(-(10 + i % 90));
    t->fontSize = 5;
    t->color = {1, 0.73f, 0, 1};
    t->sortingOrder = 30;
    texts.push_back(t);
  }
  GameObject* fx = world.CreateObject("Particles");
  auto* emitter = fx->Add<ParticleEmitter>();
  emitter->shape = ParticleEmitter::Shape::Circle;
  emitter->radius = 4;
  emitter->startSpeed = 0.01f;
  emitter->startSize = 0.3f;
  emitter->startLifetime = 1000;
  emitter->maxParticles = kParticles;
  emitter->Emit(kParticles);

  // First frame: every raster and every text is made once.
  renderer.RequestCapture(kWidth, kHeight);
  world.Frame(1.0f / 60);
  TextureCache& cache = *renderer.capture_textures();
  const long text_renders = cache.text_renders();

  // The bare loop's copies: the same textures, fetched once, at the same places.
  SDL_Surface* target = renderer.capture();
  SDL_Renderer* bare = SDL_CreateSoftwareRenderer(target);
  // The bare loop draws with its own SDL renderer on the same surface; textures belong to one
  // renderer, so it gets its own cache of the very same rasters and renders.
  TextureCache bare_cache(bare);
  const float ppu = kHeight / (2 * kHalfHeight);
  auto pixel = [&](Vec3 p) { return Vec2(p.x * ppu + kWidth * 0.5f, kHeight * 0.5f - p.y * ppu); };
  // Sorted as the drawing layer sorts them (order in layer, then entry), so that every
  // baseline draws the same picture in the same order.
  std::vector<std::pair<int, Copy>> sorted;
  for (SpriteRenderer* s : sprites) {
    const Vec2 size = s->local_size() * ppu;
    const int w = static_cast<int>(std::lround(size.x)), h = static_cast<int>(std::lround(size.y));
    const auto tex = bare_cache.Sprite(s->sprite.name, w, h);
    const Vec3 up = s->game_object().transform().up();
    const float angle = turned ? std::atan2(-up.x, up.y) * kRadToDeg : 0;
    const Vec2 c = pixel(s->game_object().transform().position());
    sorted.push_back({s->sortingOrder,
                      {tex.texture,
                       TextureCache::Pixels(cache.Sprite(s->sprite.name, w, h).texture),
                       {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y},
                       angle,
                       Bytes(s->color),
                       s->color}});
  }
  for (TextMesh* t : texts) {
    const int px = static_cast<int>(std::lround(t->fontSize * 0.1f * ppu));
    const auto tex = bare_cache.Text(t->text, px, false, 0, 0.5f);
    const Vec2 c = pixel(t->game_object().transform().position());
    const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    sorted.push_back({t->sortingOrder,
                      {tex.texture,
                       TextureCache::Pixels(cache.Text(t->text, px, false, 0, 0.5f).texture),
                       {c.x - w / 2, c.y - h / 2, w, h},
                       0,
                       Bytes(t->color),
                       t->color}});
  }
  const auto dot = bare_cache.Dot();
  const SDL_Surface* dot_pixels = TextureCache::Pixels(cache.Dot().texture);
  for (int i = 0; i < kParticles; ++i) {
    const Vec2 c = pixel(Vec3(rng.InsideUnitCircle() * 4.0f, 0));
    const float d = emitter->startSize * ppu;
    sorted.push_back(
        {0,
         {dot.texture, dot_pixels, {c.x - d / 2, c.y - d / 2, d, d}, 0, {255, 255, 255, 255}, {1, 1, 1, 1}}});
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Copy> copies;
  for (const auto& [order, copy] : sorted) copies.push_back(copy);
  SoftRaster one_thread(1);
  const auto fill = [&](SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 18, 15, 20, 255);
    SDL_RenderClear(r);
  };
  const auto tint = [](const Copy& c) {
    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(c.texture, c.color.a);
  };

  Clock::duration ours{}, loop{}, single{}, sdl_ex{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    renderer.RequestCapture(kWidth, kHeight);
    world.Frame(1.0f / 60);
    const auto t1 = Clock::now();
    fill(bare);
    for (const Copy& c : copies) {
      tint(c);
      SDL_RenderCopyF(bare, c.texture, nullptr, &c.dst);
    }
    SDL_RenderFlush(bare);
    const auto t2 = Clock::now();
    fill(bare);
    SDL_RenderFlush(bare);
    one_thread.set_target(target);
    for (const Copy& c : copies)
      if (c.pixels)
        one_thread.QueueTexture(c.pixels, {0, 0, c.pixels->w, c.pixels->h}, c.dst, c.angle, false, false,
                                c.tint);
    one_thread.Flush();
    const auto t3 = Clock::now();
    fill(bare);
    for (const Copy& c : copies) {
      tint(c);
      // SDL turns clockwise on its y-down target.
      SDL_RenderCopyExF(bare, c.texture, nullptr, &c.dst, -c.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(bare);
    const auto t4 = Clock::now();
    ours += t1 - t0;
    loop += t2 - t1;
    single += t3 - t2;
    sdl_ex += t4 - t3;
  }
  const double frames = static_cast<double>(state.iterations());
  const double ours_ms = Seconds(ours) * 1e3 / frames, bare_ms = Seconds(loop) * 1e3 / frames;
  const double single_ms = Seconds(single) * 1e3 / frames, sdl_ex_ms = Seconds(sdl_ex) * 1e3 / frames;
  state.counters["ours_ms"] = ours_ms;
  state.counters["bare_ms"] = bare_ms;
  state.counters["ratio"] = ours_ms / bare_ms;
  state.counters["one_thread_ms"] = single_ms;
  state.counters["sdl_copy_ex_ms"] = sdl_ex_ms;
  state.counters["threads"] = renderer.capture_threads();
  state.counters["drawn"] = renderer.drawn_count();
  state.counters["particles"] = emitter->particleCount();
  state.counters["new_text_renders"] = static_cast<double>(cache.text_renders() - text_renders);
  std::printf(
      "%zu copies%s at %dx%d: the drawing layer (%u threads, the whole frame) %.3f ms; the same copies "
      "through one thread of our rasteriser %.3f ms (x%.2f), through SDL_RenderCopyEx on SDL's software "
      "renderer %.3f ms (x%.2f), through a bare SDL_RenderCopy loop%s %.3f ms (x%.2f)\n",
      copies.size(), turned ? ", sprites turned" : "", kWidth, kHeight, renderer.capture_threads(), ours_ms,
      single_ms, single_ms / ours_ms, sdl_ex_ms, sdl_ex_ms / ours_ms, turned ? " (unturned)" : "", bare_ms,
      bare_ms / ours_ms);
  SDL_DestroyRenderer(bare);
}
BENCHMARK(BM_FrameAgainstBareRenderCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

/// A kill's new strings: the HUD's counter and a damage number, each a value not drawn before and
/// each at its own size, put together from glyphs asked for ahead. Arg 1: the frames before have
/// measured those glyphs ahead, as a scene's frames do after its first numbers; 0: not. The
/// figure is the two texts made, per kill.
void BM_TextNewNumbersAtTwoSizes(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  {
    TextureCache cache(sdl, true);
    constexpr int kCounterPx = 31, kDamagePx = 26;
    cache.PrepareGlyphs(kNumberGlyphs, kCounterPx, true);
    cache.PrepareGlyphs(kNumberGlyphs, kDamagePx, true);
    for (int i = 0; i < 10; ++i) cache.MakePrepared();
    if (state.range(0)) {
      cache.Text(" : 0", kCounterPx, true, 0, 0);
      cache.Text("-0", kDamagePx, true, 0, 0);
      for (int i = 0; i < 400; ++i) cache.MakePrepared();
    }
    const long composed = cache.composed_texts();
    int value = 0;
    for (auto _ : state) {
      ++value;
      benchmark::DoNotOptimize(cache.Text(" : " + std::to_string(value), kCounterPx, true, 0, 0));
      benchmark::DoNotOptimize(cache.Text("-" + std::to_string(value), kDamagePx, true, 0, 0));
      cache.EndFrame();
    }
    if (cache.composed_texts() - composed != 2 * value)
      state.SkipWithError("a number was not put together from glyphs");
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_TextNewNumbersAtTwoSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
