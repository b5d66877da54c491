#pragma once
// The software target's own rasteriser. SDL's software renderer turns a rotated copy into a new
// rotated surface every time, which is far too slow for hundreds of spinning sprites; this one
// maps each destination pixel straight back into the texture. Draws are queued in order and
// rasterised in batches by worker threads while the caller queues the next ones (and by the
// caller too while it waits for them); a strip of rows is drawn by one thread at a time, batch
// after batch, with every draw in queue order, so the picture does not depend on the number of
// threads.

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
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

  /// Fills the whole target with `r`, `g`, `b` (opaque where it has alpha), as clearing it
  /// through SDL would, after what is queued. The fill is handed to the workers at once, so
  /// that they clear while the caller works out what to draw.
  void QueueFill(uint8_t r, uint8_t g, uint8_t b);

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
  /// Batches handed to the workers since the start (none without workers): for tests.
  uint64_t batches_handed_out() const { return handed_; }
  /// Whether the workers have drawn every batch handed to them and not retired yet (false
  /// without any): a hint, true only once it is so.
  bool handed_out_drawn() const;
  /// Seconds the caller has spent on rasterising since the start: drawing strips itself without
  /// workers, waiting for them with.
  double raster_seconds() const { return raster_seconds_; }

  /// Calls `work` on ranges [begin, end) that together cover [0, count), on the drawing threads
  /// and the caller's at once, and returns when all are done; after what was queued is drawn.
  /// `work` must not queue draws.
  void ParallelFor(size_t count, const std::function<void(size_t begin, size_t end)>& work);
  /// Starts `work` on ranges covering [0, count) on the drawing threads, ahead of what is
  /// queued, and returns at once: the caller goes on queueing and waits for the ranges it needs
  /// with AwaitParallel. `work` must not queue draws and must stay until FinishParallel.
  void StartParallel(size_t count, const std::function<void(size_t begin, size_t end)>& work);
  /// Returns once [0, end) of the started work is done (doing some of it meanwhile), with how
  /// far from 0 it is done.
  size_t AwaitParallel(size_t end);
  /// Returns once all the started work is done and no thread is on it any more.
  void FinishParallel();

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
    bool fill = false;  // the target is filled with fill_pixel before the draws
    uint32_t fill_pixel = 0;
    std::atomic<int> strips_left{0};  // strips not drawn yet, once handed to the workers
    void Clear();
  };
  /// Hands the batch being filled to the workers, and makes the next one ready to fill.
  void Kick();
  /// After a draw is queued into `batch`: hands it out when full, or early when the workers
  /// have drawn all they were given.
  void Queued(const Batch& batch);
  /// Waits for every batch handed out, drawing with the workers meanwhile.
  void Wait();
  /// Waits until the batches before `count` are drawn, and makes their places free.
  void Retire(uint64_t count);
  /// Makes the strips fit a target `height` rows high; only with nothing handed out.
  void Layout(int height);
  /// Draws what is handed out and not drawn in whichever strips no other thread draws, from
  /// strip `first` on; whether it drew anything.
  bool RasterPending(int first);
  void RasterStrip(const Batch& batch, int strip);
  void DrawQuad(const Quad& q, int y_begin, int y_end) const;
  void DrawTriangle(const Triangle& t, int y_begin, int y_end) const;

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
  // Batches handed out are drawn strip by strip in the order they were handed out, each strip
  // by one thread at a time, without the strips waiting for each other: a thread free early
  // goes on with the next batch. Batch n is batches_[n % kRing].
  static constexpr int kRing = 4;
  Batch batches_[kRing];
  int filling_ = 0;         // the batch draws are queued into
  size_t batch_limit_ = 0;  // its draws before it is handed out
  uint64_t handed_ = 0;     // batches handed out
  uint64_t retired_ = 0;    // of those, the ones known drawn, their places free again
  /// One strip of rows: whether a thread draws it now, and the batches drawn in it.
  struct alignas(64) Strip {
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> drawn{0};
  };
  std::unique_ptr<Strip[]> strips_;
  int strip_count_ = 0;                 // strips in use: changed only while every worker sleeps
  int height_ = 0;                      // the rows they cover
  std::atomic<uint64_t> published_{0};  // handed_, as the workers see it

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  // Bumped whenever there is something new for the workers: a batch, a ParallelFor, stopping.
  std::atomic<uint64_t> signal_{0};
  std::atomic<unsigned> sleeping_{0};      // workers waiting on start_
  std::atomic<bool> caller_waits_{false};  // the caller waits on done_ for a batch
  bool paused_ = false;                    // the strips change: workers stay asleep
  bool stopping_ = false;
  /// Bumps `signal_` and wakes the workers that sleep.
  void WakeWorkers();
  // The work of ParallelFor and StartParallel while it runs, in chunks taken in order.
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t work_count_ = 0, work_chunks_ = 0;
  std::atomic<uint64_t> work_generation_{0};
  unsigned pending_ = 0;  // workers still on it, under mutex_
  std::atomic<size_t> next_chunk_{0};
  std::unique_ptr<std::atomic<bool>[]> chunk_done_;
  size_t chunk_room_ = 0;
  size_t chunks_ready_ = 0;  // the caller's count of chunks done from the first
  /// Does chunk `c` of the work and says so.
  void RunChunk(size_t c);
  void RunWork();
  /// Worker `index` of the drawing threads (the caller is 0).
  void WorkerLoop(unsigned index, unsigned threads);
  double raster_seconds_ = 0;
};

}  // namespace emberfall
