#pragma once
// The software target's own rasteriser. SDL's software renderer turns a rotated copy into a new
// rotated surface every time, which is far too slow for hundreds of spinning sprites; this one
// maps each destination pixel straight back into the texture. Draws are queued in order and
// rasterised in batches by worker threads while the caller queues the next batch (and by the
// caller too while it waits for them); each strip of rows is drawn whole by one thread, with every draw in
// queue order, so the picture does not depend on the number of threads.

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace emberfall {

class SoftRaster {
 public:
  /// `threads` drawing, the caller's included; 0: DefaultThreads().
  explicit SoftRaster(unsigned threads = 0);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  /// Where queued draws go (ARGB8888). Flushes what is queued for the previous target.
  void set_target(SDL_Surface* target);

  /// Queues `src` of `texture` (ARGB8888) tinted by `tint` into `dst` (target pixels), turned
  /// `angle` degrees counter-clockwise on screen about the middle of `dst` and mirrored as asked,
  /// alpha-blended. Nearest texel; the texture must stay until the next Flush.
  void QueueTexture(const SDL_Surface* texture, const SDL_Rect& src, const SDL_FRect& dst, float angle,
                    bool flip_x, bool flip_y, Color tint);
  /// Queues a solid triangle, its colour blended between its corners (target pixels).
  struct Corner {
    Vec2 at;
    Color color;
  };
  void QueueTriangle(const Corner& a, const Corner& b, const Corner& c);

  /// Threads that draw best here: one per CPU this process may run on (its affinity, not the
  /// machine's core count), at most max_threads().
  static unsigned DefaultThreads();
  /// Beyond this many threads the strips of a frame no longer draw faster.
  static constexpr unsigned kMaxThreads = 8;
  /// The cap of DefaultThreads (kMaxThreads unless set, for measuring another).
  static unsigned max_threads();
  static void set_max_threads(unsigned cap);
  /// Whether rows are drawn as many pixels at a time as the CPU can (the default: sixteen or
  /// eight), or four at a time: the same picture either way. For tests and benchmarks.
  static void UseWideRows(bool on);
  /// Rows drawn `pixels` (4, 8 or 16) at a time, at most as many as the CPU can; row_pixels()
  /// says how many it draws.
  static void UseRowPixels(int pixels);
  static int row_pixels();
  /// Threads drawing: the caller and its workers.
  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
  /// Seconds the caller has spent on rasterising since the start: drawing strips itself without
  /// workers, waiting for them with.
  double raster_seconds() const { return raster_seconds_; }

  /// Calls `work` on ranges [begin, end) that together cover [0, count), on the drawing threads
  /// and the caller's at once, and returns when all are done; after what was queued is drawn.
  /// `work` must not queue draws.
  void ParallelFor(size_t count, const std::function<void(size_t begin, size_t end)>& work);

  /// Nothing queued and nothing being drawn.
  bool empty() const;
  /// Rasterises everything queued into the target, in queue order, and returns when it is drawn.
  void Flush();
  /// Ends a frame: the tinted copies of textures no draw of this frame used are let go.
  void EndFrame();

  /// Whether a texture tinted again and again is drawn from a copy tinted once (the default),
  /// or tinted pixel by pixel: the same picture either way. For tests and benchmarks.
  static void UseTintedCopies(bool on);
  /// Bytes the tinted copies of all rasterisers hold now.
  static size_t tinted_bytes();
  /// Whether each row of a triangle is drawn only where its pixels can be inside it (the
  /// default), or across its bounding box: the same picture either way. For tests and benchmarks.
  static void UseTriangleRowRanges(bool on);

 private:
  struct Quad {
    const uint32_t* pixels;
    int pitch;             // texture pixels per row
    int sx, sy, sw, sh;    // source rectangle
    float x0, y0, x1, y1;  // destination bounds, clipped later
    float u0, v0;          // texel coordinates at target point (0, 0)
    float du_dx, du_dy, dv_dx, dv_dy;
    float inv_du_dx, inv_dv_dx;  // 0 when the texture does not change along a row
    uint32_t tint;               // ARGB multipliers
  };
  struct Triangle {
    Corner c[3];
  };
  struct Op {
    bool quad;
    uint32_t index;
  };
  /// Draws queued together, and per strip of rows the ones reaching into it.
  struct Batch {
    std::vector<Quad> quads;
    std::vector<Triangle> triangles;
    std::vector<Op> ops;
    std::vector<std::vector<uint32_t>> bins;
    void Clear();
  };
  /// Hands the batch being filled to the workers (after the one they draw, if any).
  void Kick();
  /// Waits for the batch the workers draw.
  void Wait();
  void RasterStrips(const Batch& batch);
  void DrawQuad(const Quad& q, int y_begin, int y_end) const;
  void DrawTriangle(const Triangle& t, int y_begin, int y_end) const;
  void WorkerLoop();

  /// A texture and tint drawn lately, and once it recurs enough, the texture tinted once: its
  /// texels hold the sums a tinted draw works out per pixel, so drawn untinted they give the
  /// same pixels. It holds a reference to the texture, whose address keys it.
  struct TintKey {
    const SDL_Surface* texture;
    uint32_t tint;
    bool operator==(const TintKey& o) const { return texture == o.texture && tint == o.tint; }
  };
  struct TintKeyHash {
    size_t operator()(const TintKey& k) const;
  };
  struct Tinted {
    SDL_Surface* texture = nullptr;  // referenced while the entry lives
    std::vector<uint32_t> pixels;    // texture->w texels a row; empty until made
    int uses = 0;                    // draws this frame
    int frames = 0;                  // frames in a row with draws, this one included
    uint64_t frame = 0;              // the last frame with a draw
  };
  /// The tinted copy for a draw of `texture` by `tint` (not white), once one pays; nullptr to
  /// tint per pixel.
  const Tinted* TintedCopy(const SDL_Surface* texture, uint32_t tint);
  void DropTinted(bool all);
  std::unordered_map<TintKey, Tinted, TintKeyHash> tinted_;
  TintKey last_key_{nullptr, 0};
  Tinted* last_tinted_ = nullptr;
  uint64_t frame_ = 1;
  size_t tinted_bytes_ = 0;

  SDL_Surface* target_ = nullptr;
  Batch batches_[2];
  int filling_ = 0;  // the batch draws are queued into
  int flying_ = 1;   // the batch the workers draw, while in_flight_
  bool in_flight_ = false;

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t generation_ = 0;
  unsigned pending_ = 0;
  bool stopping_ = false;
  std::atomic<int> next_strip_{0};
  // The work of ParallelFor while it runs (workers then run it instead of drawing strips).
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t work_count_ = 0;
  std::atomic<size_t> next_work_{0};
  void RunWork();
  double raster_seconds_ = 0;  // the next strip of rows of the batch in flight to draw
};

}  // namespace emberfall
