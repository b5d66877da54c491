#include "platform/render/renderer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/data/record.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/camera_noise.h"
#include "platform/render/drawable.h"
#include "platform/render/follow_camera.h"
#include "platform/render/soft_raster.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace emberfall {
namespace {

constexpr double kUploadBudgetMs = 2;

template <class T>
void Forget(std::vector<T*>& list, T* item, bool& holes) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) *it = nullptr, holes = true;
}

template <class T>
void Squeeze(std::vector<T*>& list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

bool Shown(const GameObject& o) { return o.active_in_hierarchy() && !o.destroy_requested(); }

/// Drawables are visited in an order unrelated to where they lie in memory, and each visit
/// waits for the drawable and its object to come from memory: asks for those a few visits
/// ahead early (`ahead` the drawable, `near` its object, loaded by then).
void Prefetch(const Drawable* ahead, const Drawable* near) {
  if (ahead) __builtin_prefetch(ahead);
  if (near) {
    const auto* object = reinterpret_cast<const char*>(&near->game_object());
    __builtin_prefetch(object);
    __builtin_prefetch(object + 64);
    __builtin_prefetch(&near->game_object().transform());
  }
}

constexpr size_t kAhead = 12, kNear = 6;

/// Where a layer-and-order key's search starts in SortOrder's table of `mask` + 1 places.
size_t KeyBucket(uint64_t key, size_t mask) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

// ---- the window's drawing ----

bool ParseWindowDrawing(const char* value, std::optional<WindowDrawing>* out) {
  if (value == nullptr || *value == 0 || SDL_strcasecmp(value, "auto") == 0) {
    out->reset();
    return true;
  }
  if (SDL_strcasecmp(value, "software") == 0) {
    *out = WindowDrawing::kSoftware;
    return true;
  }
  if (SDL_strcasecmp(value, "gpu") == 0) {
    *out = WindowDrawing::kGpu;
    return true;
  }
  return false;
}

bool HasRenderNode(const std::string& dri_folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(dri_folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("renderD", 0) == 0 && ::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

WindowDrawing ChooseWindowDrawing(std::optional<WindowDrawing> asked, const std::string& dri_folder,
                                  const char* libgl_always_software) {
  if (asked) return *asked;
#ifdef __linux__
  const char* forced = libgl_always_software;
  if (forced && *forced && SDL_strcmp(forced, "0") != 0 && SDL_strcasecmp(forced, "false") != 0 &&
      SDL_strcasecmp(forced, "no") != 0)
    return WindowDrawing::kSoftware;
  return HasRenderNode(dri_folder) ? WindowDrawing::kGpu : WindowDrawing::kSoftware;
#else
  (void)dri_folder, (void)libgl_always_software;
  return WindowDrawing::kGpu;
#endif
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
  for (Drawable* d : drawables_)
    if (d) d->renderer_ = nullptr;
  for (Animator* a : animators_)
    if (a) a->renderer_ = nullptr;
  for (FollowCamera* f : followers_)
    if (f) f->renderer_ = nullptr;
  for (CameraNoise* n : noises_)
    if (n) n->renderer_ = nullptr;
  window_textures_.reset();
  surface_textures_.reset();
  if (window_renderer_) SDL_DestroyRenderer(window_renderer_);
  if (surface_renderer_) SDL_DestroyRenderer(surface_renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// ---- registration ----

void Renderer::Add(Drawable& d) {
  if (d.renderer_ == this) return;
  d.renderer_ = this;
  d.sequence_ = next_sequence_++;
  d.slot_ = static_cast<int>(drawables_.size());
  drawables_.push_back(&d);
  d.unprepared_slot_ = static_cast<int>(unprepared_.size());
  unprepared_.push_back(&d);
  if (d.simulates_) simulated_.push_back(&d);
}

void Renderer::PrepareAgain(Drawable& d) {
  if (d.renderer_ != this || d.unprepared_slot_ >= 0) return;
  d.unprepared_slot_ = static_cast<int>(unprepared_.size());
  unprepared_.push_back(&d);
}

void Renderer::Remove(Drawable& d) {
  if (d.renderer_ != this) return;
  if (d.slot_ >= 0 && d.slot_ < static_cast<int>(drawables_.size()) && drawables_[d.slot_] == &d)
    drawables_[d.slot_] = nullptr, holes_ = true;
  if (d.simulates_) Forget(simulated_, &d, holes_);
  // Headless, nothing is prepared and every drawable stays in the list: its place is kept, so
  // that leaving it does not search the list, and the holes go once they are half of it.
  if (d.unprepared_slot_ >= 0) unprepared_[d.unprepared_slot_] = nullptr, ++unprepared_holes_, holes_ = true;
  d.unprepared_slot_ = -1;
  d.renderer_ = nullptr;
  d.slot_ = -1;
}

void Renderer::Add(Animator& a) {
  if (a.renderer_ == this) return;
  a.renderer_ = this;
  animators_.push_back(&a);
}

void Renderer::Remove(Animator& a) {
  if (a.renderer_ != this) return;
  Forget(animators_, &a, holes_);
  a.renderer_ = nullptr;
}

void Renderer::Add(FollowCamera& f) {
  if (f.renderer_ == this) return;
  f.renderer_ = this;
  followers_.push_back(&f);
}

void Renderer::Remove(FollowCamera& f) {
  if (f.renderer_ != this) return;
  Forget(followers_, &f, holes_);
  f.renderer_ = nullptr;
}

void Renderer::Add(CameraNoise& n) {
  if (n.renderer_ == this) return;
  n.renderer_ = this;
  noises_.push_back(&n);
}

void Renderer::Remove(CameraNoise& n) {
  if (n.renderer_ != this) return;
  Forget(noises_, &n, holes_);
  n.renderer_ = nullptr;
}

void Renderer::Compact() {
  if (!holes_) return;
  Squeeze(drawables_);
  for (size_t i = 0; i < drawables_.size(); ++i) drawables_[i]->slot_ = static_cast<int>(i);
  if (unprepared_holes_ * 2 > unprepared_.size()) {
    Squeeze(unprepared_);
    for (size_t i = 0; i < unprepared_.size(); ++i) unprepared_[i]->unprepared_slot_ = static_cast<int>(i);
    unprepared_holes_ = 0;
  }
  Squeeze(simulated_);
  Squeeze(animators_);
  Squeeze(followers_);
  Squeeze(noises_);
  holes_ = false;
}

// ---- targets ----

void Renderer::PrepareForWindow(World& world, Vec2 size) {
  if (window_renderer_) return;
  Camera* camera = Camera::Main(world);
  if (!camera) return;
  // The rasteriser draws from the textures' own pixels.
  window_textures_ = std::make_unique<TextureCache>(nullptr, window_drawing_ == WindowDrawing::kSoftware);
  window_textures_->set_staged_uploads(true);
  RenderContext ctx;
  ctx.textures = window_textures_.get();
  ctx.target_size = size;
  const Vec3 eye = camera->view_position();
  ctx.view_center = {eye.x, eye.y};
  ctx.pixels_per_unit = camera->PixelsPerUnit(size);
  AskAhead(world, ctx, true);  // the renderer's start leaves time for everything
  window_textures_->StartPrepared();
}

bool Renderer::AttachWindow(SDL_Window* window, bool vsync) {
  // What PrepareForWindow started is kept for the window's renderer.
  std::unique_ptr<TextureCache> staged;
  if (window_textures_ && !window_textures_->renderer()) staged = std::move(window_textures_);
  window_textures_.reset();
  if (window_renderer_) SDL_DestroyRenderer(window_renderer_);
  window_renderer_ = nullptr;
  window_soft_ = false;
  output_size_ = {0, 0};
  window_ = window;
  if (window_drawing_ == WindowDrawing::kSoftware) {
    window_soft_ = AttachSoftwareWindow(window);
    if (!window_soft_) window_drawing_ = WindowDrawing::kGpu;
  }
  if (!window_renderer_) {
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    window_renderer_ = SDL_CreateRenderer(window, -1, flags);
  }
  if (!window_renderer_) {
    LogWarning(std::string("Renderer: no GPU renderer (") + SDL_GetError() + "), drawing in software");
    window_renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!window_renderer_) {
    LogError(std::string("Renderer: cannot draw into the window: ") + SDL_GetError());
    window_ = nullptr;
    return false;
  }
  if (staged) {
    window_textures_ = std::move(staged);
    window_textures_->set_renderer(window_renderer_);
  } else {
    window_textures_ = std::make_unique<TextureCache>(window_renderer_, window_soft_);
    window_textures_->set_staged_uploads(true);
  }
  return true;
}

bool Renderer::AttachSoftwareWindow(SDL_Window* window) {
  // Else SDL 2.26 puts a GL texture behind the framebuffer on X11: the very start this avoids.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's software renderer on the window clears it and presents it (SDL_UpdateWindowSurface);
  // after a resize it takes the new framebuffer, as SDL_GetWindowSurface does.
  window_renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Surface* framebuffer = window_renderer_ ? SDL_GetWindowSurface(window) : nullptr;
  if (!framebuffer) {
    LogWarning(std::string("Renderer: no window framebuffer (") + SDL_GetError() + "), drawing on the GPU");
  } else if (const SDL_PixelFormat* f = framebuffer->format;
             f->BytesPerPixel != 4 || f->Rmask != 0xff0000 || f->Gmask != 0xff00 || f->Bmask != 0xff) {
    // The rasteriser writes ARGB8888 words; an X8R8G8B8 framebuffer takes them as they are.
    LogWarning(std::string("Renderer: the window's framebuffer is ") + SDL_GetPixelFormatName(f->format) +
               ", drawing on the GPU");
    framebuffer = nullptr;
  }
  if (!framebuffer) {
    if (window_renderer_) SDL_DestroyRenderer(window_renderer_);
    window_renderer_ = nullptr;
    return false;
  }
  if (!soft_) soft_ = std::make_unique<SoftRaster>(soft_threads_);
  return true;
}

std::string Renderer::backend_name() const {
  if (!window_renderer_) return "";
  if (window_soft_) return "software";
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(window_renderer_, &info) != 0) return "";
  return SDL_strcmp(info.name, "software") == 0 ? "SDL software" : info.name;
}

bool Renderer::EnsureSurface(int width, int height) {
  width = std::max(width, 1), height = std::max(height, 1);
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  surface_textures_.reset();
  if (surface_renderer_) SDL_DestroyRenderer(surface_renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  surface_renderer_ = nullptr;
  captured_ = false;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) surface_renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!surface_renderer_) {
    LogError(std::string("Renderer: cannot make a software target: ") + SDL_GetError());
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return false;
  }
  surface_textures_ = std::make_unique<TextureCache>(surface_renderer_, true);
  surface_textures_->set_staged_uploads(true);
  if (!soft_) soft_ = std::make_unique<SoftRaster>(soft_threads_);
  return true;
}

unsigned Renderer::capture_threads() const { return soft_ ? soft_->threads() : 0; }

void Renderer::set_capture_threads(unsigned threads) {
  soft_threads_ = threads;
  if (!soft_) return;
  soft_.reset();  // after what it had queued is drawn
  soft_ = std::make_unique<SoftRaster>(threads);
}

void Renderer::RequestCapture(int width, int height) {
  capture_requested_ = true;
  capture_width_ = width;
  capture_height_ = height;
}

SDL_Surface* Renderer::RenderNow(World& world, int width, int height) {
  if (!EnsureSurface(width, height)) return nullptr;
  Compact();
  soft_->set_target(surface_);
  RenderFrame(world, surface_renderer_, *surface_textures_, {surface_->w, surface_->h}, soft_.get());
  surface_textures_->UploadStaged(kUploadBudgetMs);
  captured_ = true;
  return surface_;
}

// ---- the frame ----

void Renderer::FrameUpdate(World& world, float dt) {
  Compact();
  const float real = std::min(world.clock().unscaled_delta, world.clock().max_delta);
  // Index loops: a hit report may add components to these lists while they are walked.
  for (size_t i = 0; i < animators_.size(); ++i)
    if (Animator* a = animators_[i]; a && Shown(a->game_object())) a->Advance(dt, real);
  for (size_t i = 0; i < followers_.size(); ++i)
    if (FollowCamera* f = followers_[i]; f && Shown(f->game_object())) f->Advance(dt);
  for (size_t i = 0; i < noises_.size(); ++i)
    if (CameraNoise* n = noises_[i]; n && Shown(n->game_object())) n->Advance(dt);
  for (size_t i = 0; i < simulated_.size(); ++i)
    if (Drawable* d = simulated_[i]; d && Shown(d->game_object())) d->Simulate(dt);
}

void Renderer::Draw(World& world) {
  Compact();
  if (window_soft_) {
    DrawSoftwareWindow(world);
  } else if (window_renderer_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window_renderer_, &w, &h);
    if (w != output_size_.x || h != output_size_.y) {
      // A new drawable size (fullscreen toggled, the window resized): the viewport covers all
      // of it again at once, even where no window manager sends the resize event SDL waits for.
      output_size_ = {w, h};
      SDL_RenderSetViewport(window_renderer_, nullptr);
    }
    if (w > 0 && h > 0) {
      RenderFrame(world, window_renderer_, *window_textures_, {w, h}, nullptr);
      SDL_RenderPresent(window_renderer_);
      // What was prepared and not drawn yet goes up a little each frame, well within the
      // frame's budget, so that none waits for its first draw.
      window_textures_->UploadStaged(kUploadBudgetMs);
    }
  }
  if (capture_requested_) {
    capture_requested_ = false;
    RenderNow(world, capture_width_, capture_height_);
  }
}

void Renderer::DrawSoftwareWindow(World& world) {
  // A resize or a fullscreen toggle makes a new framebuffer; this fetches it (SDL's renderer on
  // the window has dropped the old one on the same size change).
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window_);
  if (!framebuffer || framebuffer->w <= 0 || framebuffer->h <= 0) return;
  if (framebuffer->w != output_size_.x || framebuffer->h != output_size_.y) {
    output_size_ = {framebuffer->w, framebuffer->h};
    SDL_RenderSetViewport(window_renderer_, nullptr);
  }
  soft_->set_target(framebuffer);
  RenderFrame(world, window_renderer_, *window_textures_, {framebuffer->w, framebuffer->h}, soft_.get());
  soft_->set_target(nullptr);
  SDL_RenderPresent(window_renderer_);
  window_textures_->UploadStaged(kUploadBudgetMs);
}

void Renderer::PrepareAhead(World& world, const RenderContext& ctx) {
  AskAhead(world, ctx, false);
  ctx.textures->MakePrepared();
}

void Renderer::FindSpriteSiblings(const DataLoader& data) {
  // The sprites one field holds across the records of one type are siblings: game code shows
  // one or another of them in the same place (a weapon's icon, its held gun, a skill's button).
  std::unordered_map<std::string, std::vector<std::string>> families;
  for (Record* record : data.LoadedRecords()) {
    FieldList fields;
    record->Fields(fields);
    for (const Field& f : fields.fields())
      for (const Sprite* s : FieldList::SpritesOf(f))
        if (*s) families[std::string(typeid(*record).name()) + "." + f.name].push_back(s->name);
  }
  sprite_siblings_.clear();
  for (auto& [family, sprites] : families) {
    std::sort(sprites.begin(), sprites.end());
    sprites.erase(std::unique(sprites.begin(), sprites.end()), sprites.end());
    for (const std::string& s : sprites) {
      std::vector<std::string>& siblings = sprite_siblings_[s];
      for (const std::string& other : sprites)
        if (other != s && std::find(siblings.begin(), siblings.end(), other) == siblings.end())
          siblings.push_back(other);
    }
  }
  records_seen_ = data.records_loaded();
}

void Renderer::AskAhead(World& world, const RenderContext& context, bool all_now) {
  TextureCache& textures = *context.textures;
  DataLoader* data = world.data();
  const bool new_siblings = data && data->records_loaded() != records_seen_;
  if (new_siblings) FindSpriteSiblings(*data);
  RenderContext shown = context;
  shown.sprite_siblings = &sprite_siblings_;
  RenderContext hidden = shown;
  hidden.prepare_soon = !all_now;
  // Their places are let go only after all are prepared: one that asks to be prepared again
  // meanwhile is in the list already, and the list does not grow while it is walked.
  for (Drawable* d : unprepared_)
    if (d) d->Prepare(d->enabled && Shown(d->game_object()) ? shown : hidden);
  for (Drawable* d : unprepared_)
    if (d) d->unprepared_slot_ = -1;
  unprepared_.clear();
  unprepared_holes_ = 0;
  // Templates never join the scene: their copies would be drawn first when they spawn. Each
  // time templates were loaded, all of them are walked again (what is made already is kept).
  if (data && (new_siblings || data->templates_loaded() != templates_prepared_ ||
               textures.id() != templates_prepared_for_)) {
    templates_prepared_ = data->templates_loaded();
    templates_prepared_for_ = textures.id();
    std::vector<GameObject*> open = data->LoadedTemplates(world);
    while (!open.empty()) {
      GameObject& o = *open.back();
      open.pop_back();
      for (const auto& c : o.components())
        if (auto* d = dynamic_cast<Drawable*>(c.get())) d->Prepare(hidden);
      open.insert(open.end(), o.children().begin(), o.children().end());
    }
  }
}

void Renderer::SortOrder() {
  // The drawables are listed in the order they joined, so their keys come in sequence order
  // already: grouping them by layer-and-order value, in the order met, sorts them, in time
  // proportional to their number. The values are few but not always a handful (each damage
  // number takes an order of its own): a small hash table gives each its group.
  const size_t n = order_.size();
  for (size_t i = 1; i < n; ++i)
    if (order_[i - 1].sequence >= order_[i].sequence) {
      std::sort(order_.begin(), order_.end(), [](const DrawKey& a, const DrawKey& b) {
        return a.layer_and_order != b.layer_and_order ? a.layer_and_order < b.layer_and_order
                                                      : a.sequence < b.sequence;
      });
      return;
    }
  if (++key_generation_ == 0) {  // the stamps wrapped: none may look current
    for (KeySlot& e : key_table_) e.generation = 0;
    key_generation_ = 1;
  }
  layer_keys_.clear();
  key_counts_.clear();
  key_slots_.resize(n);
  uint32_t slot = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t key = order_[i].layer_and_order;
    if (layer_keys_.empty() || layer_keys_[slot] != key) {
      if (2 * (layer_keys_.size() + 1) > key_table_.size()) GrowKeyTable();
      const size_t mask = key_table_.size() - 1;
      size_t h = KeyBucket(key, mask);
      for (;; h = (h + 1) & mask) {
        KeySlot& e = key_table_[h];
        if (e.generation != key_generation_) {
          e = {key, static_cast<uint32_t>(layer_keys_.size()), key_generation_};
          layer_keys_.push_back(key);
          key_counts_.push_back(0);
          break;
        }
        if (e.key == key) break;
      }
      slot = key_table_[h].slot;
    }
    key_slots_[i] = slot;
    ++key_counts_[slot];
  }
  // Where each key's group starts: after the groups of all smaller keys.
  const size_t keys = layer_keys_.size();
  key_rank_.resize(keys);
  for (uint32_t k = 0; k < keys; ++k) key_rank_[k] = k;
  std::sort(key_rank_.begin(), key_rank_.end(),
            [this](uint32_t a, uint32_t b) { return layer_keys_[a] < layer_keys_[b]; });
  uint32_t before = 0;
  for (uint32_t k : key_rank_) {
    const uint32_t count = key_counts_[k];
    key_counts_[k] = before;  // from here on: the next place in the key's group
    before += count;
  }
  sorted_.resize(n);
  for (size_t i = 0; i < n; ++i) sorted_[key_counts_[key_slots_[i]]++] = order_[i];
  order_.swap(sorted_);
}

void Renderer::GrowKeyTable() {
  // Every key met so far this frame goes into a table twice the size.
  key_table_.assign(std::max<size_t>(64, 2 * key_table_.size()), KeySlot{});
  key_generation_ = 1;
  const size_t mask = key_table_.size() - 1;
  for (uint32_t k = 0; k < layer_keys_.size(); ++k) {
    size_t h = KeyBucket(layer_keys_[k], mask);
    while (key_table_[h].generation == key_generation_) h = (h + 1) & mask;
    key_table_[h] = {layer_keys_[k], k, key_generation_};
  }
}

void Renderer::RenderFrame(World& world, SDL_Renderer* sdl, TextureCache& textures, Vec2 size,
                           SoftRaster* soft) {
  const auto start = std::chrono::steady_clock::now();
  const double waited = soft ? soft->raster_seconds() : 0;
  Camera* camera = Camera::Main(world);
  const Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
  if (soft) {
    // Filled by the rasteriser's threads while this one sorts (after anything SDL has queued).
    SDL_RenderFlush(sdl);
    soft->QueueFill(ToByte(bg.r), ToByte(bg.g), ToByte(bg.b));
  } else {
    SDL_RenderClear(sdl);
  }

  RenderContext ctx;
  ctx.sdl = sdl;
  ctx.soft = soft;
  ctx.textures = &textures;
  ctx.target_size = size;
  ctx.frame = ++frames_drawn_;
  drawn_ = 0;
  order_.clear();
  if (camera) {
    const Vec3 eye = camera->view_position();
    ctx.view_center = {eye.x, eye.y};
    ctx.pixels_per_unit = camera->PixelsPerUnit(size);
    PrepareAhead(world, ctx);
    // Sorted on keys copied out of the drawables, so that the sort does not chase pointers.
    for (size_t i = 0; i < drawables_.size(); ++i) {
      Drawable* d = drawables_[i];
      Prefetch(i + kAhead < drawables_.size() ? drawables_[i + kAhead] : nullptr,
               i + kNear < drawables_.size() ? drawables_[i + kNear] : nullptr);
      if (d && d->enabled && d->DrawsInWorld() && Shown(d->game_object())) {
        const uint64_t layer = static_cast<uint32_t>(d->sortingLayer) ^ 0x80000000u;  // signed order
        const uint64_t order = static_cast<uint32_t>(d->sortingOrder) ^ 0x80000000u;
        order_.push_back({(layer << 32) | order, d->sequence_, d});
      }
    }
    SortOrder();
    drawn_ = static_cast<int>(order_.size());
  }
  // What only reads the world is worked out on all the drawing threads, ahead of the draws,
  // which go in order on this one as soon as what each needs is placed; meanwhile the other
  // threads go on to rasterise.
  const std::function<void(size_t, size_t)> place = [&](size_t begin, size_t end) {
    // Another thread read these last: asked for ahead, as the draws below do.
    for (size_t k = begin; k < end; ++k) {
      Prefetch(k + kAhead < end ? order_[k + kAhead].drawable : nullptr,
               k + kNear < end ? order_[k + kNear].drawable : nullptr);
      order_[k].drawable->Place(ctx);
    }
  };
  const bool placing = soft && soft->threads() > 1 && !order_.empty();
  if (placing) soft->StartParallel(order_.size(), place);
  size_t placed = 0;
  // The world under the HUD, the HUD, then the world's layers above it.
  const uint64_t over_ui = (static_cast<uint64_t>(static_cast<uint32_t>(kOverUiLayer) ^ 0x80000000u)) << 32;
  auto draw = [&](size_t k) {
    if (placing && k >= placed) placed = soft->AwaitParallel(k + 1);
    Prefetch(k + kAhead < order_.size() ? order_[k + kAhead].drawable : nullptr,
             k + kNear < order_.size() ? order_[k + kNear].drawable : nullptr);
    order_[k].drawable->Draw(ctx);
  };
  size_t k = 0;
  for (; k < order_.size() && order_[k].layer_and_order < over_ui; ++k) draw(k);
  if (UiSystem* ui = world.system<UiSystem>())
    for (Canvas* c : ui->OverlayCanvases()) c->DrawOverlay(ctx);
  for (; k < order_.size(); ++k) draw(k);
  if (placing) soft->FinishParallel();
  if (soft) {
    soft->Flush();
    soft->EndFrame();
  }
  SDL_RenderFlush(sdl);
  textures.EndFrame();
  if (soft) {
    last_soft_cost_.total_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    last_soft_cost_.wait_ms = (soft->raster_seconds() - waited) * 1e3;
    last_soft_cost_.queue_ms = last_soft_cost_.total_ms - last_soft_cost_.wait_ms;
  }
}

}  // namespace emberfall
