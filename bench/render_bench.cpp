// The drawing layer against a bare loop of SDL_RenderCopy over the same textures, one run
// printing both and their ratio: 2,000 sprites, 300 world texts and 500 particles on the
// software renderer at 1280 x 720. The texts never change, so after the first frame they cost
// no render at all (text_renders stays at its first-frame count).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/core/engine_systems.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/renderer.h"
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

/// One copy of the bare loop: a texture, where it goes and its colour.
struct Copy {
  SDL_Texture* texture;
  SDL_FRect dst;
  SDL_Color color;
};

SDL_Color Bytes(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

void BM_FrameAgainstBareRenderCopy(benchmark::State& state) {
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
    sprites.push_back(s);
  }
  std::vector<TextMesh*> texts;
  for (int i = 0; i < kTexts; ++i) {
    GameObject* o = world.CreateObject("Text");
    o->transform().set_position(
        {rng.Range(-half_width + 1, half_width - 1), rng.Range(-kHalfHeight + 1, kHalfHeight - 1), 0});
    auto* t = o->Add<TextMesh>();
    t->text = "-" + std::to_string(10 + i % 90);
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
  std::vector<Copy> copies;
  for (SpriteRenderer* s : sprites) {
    const Vec2 size = s->local_size() * ppu;
    const auto tex = bare_cache.Sprite(s->sprite.name, static_cast<int>(std::lround(size.x)),
                                       static_cast<int>(std::lround(size.y)));
    const Vec2 c = pixel(s->game_object().transform().position());
    copies.push_back({tex.texture, {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}, Bytes(s->color)});
  }
  for (TextMesh* t : texts) {
    const auto tex =
        bare_cache.Text(t->text, static_cast<int>(std::lround(t->fontSize * 0.1f * ppu)), false, 0, 0.5f);
    const Vec2 c = pixel(t->game_object().transform().position());
    const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    copies.push_back({tex.texture, {c.x - w / 2, c.y - h / 2, w, h}, Bytes(t->color)});
  }
  const auto dot = bare_cache.Dot();
  for (int i = 0; i < kParticles; ++i) {
    const Vec2 c = pixel(Vec3(rng.InsideUnitCircle() * 4.0f, 0));
    const float d = emitter->startSize * ppu;
    copies.push_back({dot.texture, {c.x - d / 2, c.y - d / 2, d, d}, {255, 255, 255, 255}});
  }

  Clock::duration ours{}, loop{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    renderer.RequestCapture(kWidth, kHeight);
    world.Frame(1.0f / 60);
    const auto t1 = Clock::now();
    SDL_SetRenderDrawColor(bare, 18, 15, 20, 255);
    SDL_RenderClear(bare);
    for (const Copy& c : copies) {
      SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.texture, c.color.a);
      SDL_RenderCopyF(bare, c.texture, nullptr, &c.dst);
    }
    SDL_RenderFlush(bare);
    const auto t2 = Clock::now();
    ours += t1 - t0;
    loop += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = Seconds(ours) * 1e3 / frames;
  state.counters["bare_ms"] = Seconds(loop) * 1e3 / frames;
  state.counters["ratio"] = Seconds(ours) / Seconds(loop);
  state.counters["drawn"] = renderer.drawn_count();
  state.counters["particles"] = emitter->particleCount();
  state.counters["new_text_renders"] = static_cast<double>(cache.text_renders() - text_renders);
  SDL_DestroyRenderer(bare);
}
BENCHMARK(BM_FrameAgainstBareRenderCopy)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
