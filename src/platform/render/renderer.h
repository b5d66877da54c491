#pragma once
// The drawing layer. After the late frame ticks it advances animators, follow cameras, camera
// noise, particles and trails by the scaled delta; then it draws the frame: the world through
// the main camera (drawables sorted by sorting layer, order in layer, entry order), then the
// overlay canvases.
//
// With a window it draws every frame, either on a GPU renderer or with the game's own software
// rasteriser straight into the window's framebuffer (where GL would only be a software
// rasteriser too, slower to start and to upload into). Headless it draws nothing unless a frame is asked for,
// which it renders in software into an SDL surface (the runner's screenshots, tests, benchmarks).

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/system.h"

namespace emberfall {

class Animator;
class CameraNoise;
class DataLoader;
class Drawable;
struct RenderContext;
class FollowCamera;
class SoftRaster;
class TextureCache;

/// How a window is drawn: through SDL on a GPU renderer, or by the software rasteriser into the
/// window's own framebuffer.
enum class WindowDrawing { kGpu, kSoftware };

/// Reads a choice of window drawing as EMBERFALL_RENDERER gives it: "software" or "gpu" (any
/// case), or "auto", empty or unset (`value` null) for the automatic choice (`*out` empty). False
/// for anything else.
bool ParseWindowDrawing(const char* value, std::optional<WindowDrawing>* out);
/// Whether `dri_folder` (Linux: /dev/dri) holds a GPU render node (renderD*) this process may
/// open for reading and writing. Without one, Mesa's GL can only rasterise in software.
bool HasRenderNode(const std::string& dri_folder);
/// `asked` when given; otherwise, on Linux, software without a render node in `dri_folder` or
/// when Mesa is told to draw GL in software (`libgl_always_software`, LIBGL_ALWAYS_SOFTWARE's
/// value: set and not "0", "false" or "no"); the GPU everywhere else.
WindowDrawing ChooseWindowDrawing(std::optional<WindowDrawing> asked, const std::string& dri_folder,
                                  const char* libgl_always_software = nullptr);

class Renderer : public System {
 public:
  /// World drawables in this sorting layer or above are drawn over the overlay canvases (the
  /// HUD), so that what must stay readable, such as damage numbers, is never under a button.
  static constexpr int kOverUiLayer = 100;

  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// How the next AttachWindow draws the window (the GPU unless set); set before
  /// PrepareForWindow, whose textures are made for it.
  void set_window_drawing(WindowDrawing drawing) { window_drawing_ = drawing; }
  /// How the window is drawn: as set, or the GPU after a software start failed.
  WindowDrawing window_drawing() const { return window_drawing_; }
  /// Draws every frame into `window` from now on. On the GPU: an SDL renderer (synchronised with
  /// the display when `vsync`), else SDL's software one. In software: the rasteriser into the
  /// window's framebuffer (the GPU when the window has none it can draw into). False, with the
  /// reason logged, when nothing works.
  bool AttachWindow(SDL_Window* window, bool vsync);
  /// Starts making ready, on other threads, what the world will draw first in a window whose
  /// drawable is `size` pixels, ahead of AttachWindow: a GPU renderer takes long to start (a
  /// tenth of a second with software GL), and the sprites are rasterised meanwhile.
  void PrepareForWindow(World& world, Vec2 size);
  /// What draws the window: "software" for the rasteriser, else the SDL renderer's name
  /// ("opengl", ...; "SDL software" for SDL's own); "" without a window.
  std::string backend_name() const;

  /// Renders the next frame's drawing in software at width x height pixels into capture().
  void RequestCapture(int width, int height);
  /// The frame captured last (ARGB8888), or nullptr before the first.
  SDL_Surface* capture() const { return captured_ ? surface_ : nullptr; }
  /// Renders the world as it is now in software and returns the picture (kept until the next
  /// capture). Nullptr when no surface can be made.
  SDL_Surface* RenderNow(World& world, int width, int height);

  void FrameUpdate(World& world, float dt) override;
  void Draw(World& world) override;

  /// The textures of the software target (RenderNow, captures), made on first use.
  TextureCache* capture_textures() const { return surface_textures_.get(); }
  /// Threads rasterising the software target, 0 before it is made.
  unsigned capture_threads() const;
  /// Rasterises the software target on `threads` threads from now on (0: one per CPU this
  /// process may use, capped), for comparing them.
  void set_capture_threads(unsigned threads);
  /// The textures of the window, nullptr without one.
  TextureCache* window_textures() const { return window_textures_.get(); }
  /// The generator effects draw from, so that they never change the game's random sequence.
  Random& effects_random() { return effects_random_; }
  /// World drawables drawn in the last frame rendered.
  int drawn_count() const { return drawn_; }
  /// Where the last software frame's time went, in milliseconds: the caller's own work (sorting,
  /// walking the drawables, queueing their draws) and its rasterising (or waiting for it).
  struct FrameCost {
    double total_ms = 0;
    double queue_ms = 0;
    double wait_ms = 0;
  };
  FrameCost last_software_frame() const { return last_soft_cost_; }

  /// Prepares `d` again before the next frame it draws in (it has more to show than when it
  /// joined); nothing when `d` is not registered here.
  void PrepareAgain(Drawable& d);

  // Registration, by the components themselves as they enter and leave the scene.
  void Add(Drawable& d);
  void Remove(Drawable& d);
  void Add(Animator& a);
  void Remove(Animator& a);
  void Add(FollowCamera& f);
  void Remove(FollowCamera& f);
  void Add(CameraNoise& n);
  void Remove(CameraNoise& n);

 private:
  bool EnsureSurface(int width, int height);
  /// The software window's SDL renderer on its framebuffer, and the rasteriser; false when the
  /// framebuffer cannot be drawn into.
  bool AttachSoftwareWindow(SDL_Window* window);
  /// The software window's frame: drawn into its framebuffer and presented.
  void DrawSoftwareWindow(World& world);
  void RenderFrame(World& world, SDL_Renderer* sdl, TextureCache& textures, Vec2 size, SoftRaster* soft);
  /// Makes ready what the drawables that joined since the last frame, and every template's, will
  /// draw with this view, so that no first draw (a spawned copy's) rasterises anything.
  void PrepareAhead(World& world, const RenderContext& context);
  /// PrepareAhead's walk alone: asks the cache for what the drawables and templates need; what
  /// is not shown now is asked for `soon` unless `all_now`.
  void AskAhead(World& world, const RenderContext& context, bool all_now);
  /// Reads the sprite siblings (RenderContext::sprite_siblings) off the loaded records.
  void FindSpriteSiblings(const DataLoader& data);
  void Compact();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* window_renderer_ = nullptr;
  WindowDrawing window_drawing_ = WindowDrawing::kGpu;
  bool window_soft_ = false;             // the window is drawn by soft_ into its framebuffer
  SDL_Point output_size_{0, 0};          // the window's drawable at the last frame
  std::vector<Drawable*> unprepared_;    // joined since the last frame drawn with a camera, with holes
  size_t unprepared_holes_ = 0;          // ... its holes, squeezed out once they are half of it
  size_t templates_prepared_ = 0;        // the loader's template count when they were last prepared
  uint64_t templates_prepared_for_ = 0;  // ... and the texture cache they were prepared in
  std::unordered_map<std::string, std::vector<std::string>> sprite_siblings_;
  size_t records_seen_ = 0;  // the loader's record count when the siblings were read
  std::unique_ptr<TextureCache> window_textures_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* surface_renderer_ = nullptr;
  std::unique_ptr<TextureCache> surface_textures_;
  std::unique_ptr<SoftRaster> soft_;  // draws the software target's sprites and strips
  unsigned soft_threads_ = 0;
  bool capture_requested_ = false;
  bool captured_ = false;
  int capture_width_ = 0, capture_height_ = 0;

  // Registered components; a removed one leaves a null until the next compaction, so that
  // lists may change while they are walked (a particle hit may spawn or destroy anything).
  std::vector<Drawable*> drawables_;
  std::vector<Drawable*> simulated_;
  std::vector<Animator*> animators_;
  std::vector<FollowCamera*> followers_;
  std::vector<CameraNoise*> noises_;
  bool holes_ = false;
  uint64_t next_sequence_ = 0;
  struct DrawKey {
    uint64_t layer_and_order;
    uint64_t sequence;
    Drawable* drawable;
  };
  std::vector<DrawKey> order_;  // this frame's drawing order, reused
  /// Sorts order_ by layer and order, then sequence.
  void SortOrder();
  std::vector<DrawKey> sorted_;       // SortOrder's room, reused
  std::vector<uint64_t> layer_keys_;  // ... the layer-and-order keys of this frame, as met
  std::vector<uint32_t> key_slots_;   // ... each drawable's key
  std::vector<uint32_t> key_counts_;  // ... drawables per key, then where its group goes next
  std::vector<uint32_t> key_rank_;    // ... the keys in increasing order
  /// A place in SortOrder's hash table of keys: current while `generation` is this frame's.
  struct KeySlot {
    uint64_t key = 0;
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  std::vector<KeySlot> key_table_;  // a power of two long, at most half full
  uint32_t key_generation_ = 0;
  /// Doubles key_table_ and puts this frame's keys back in.
  void GrowKeyTable();
  int drawn_ = 0;
  uint64_t frames_drawn_ = 0;  // RenderContext::frame
  FrameCost last_soft_cost_;
  Random effects_random_{0x5EED};
};

}  // namespace emberfall
