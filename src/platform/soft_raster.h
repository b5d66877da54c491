#pragma once
// The software target's own rasteriser. SDL's software renderer turns a rotated copy into a new
// rotated surface every time, which is far too slow for hundreds of spinning sprites; this one
// maps each destination pixel straight back into the texture. Draws are queued in order and
// rasterised together, in horizontal bands on worker threads: every band applies the same
// queue in the same order, so the picture does not depend on the number of threads.

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/math.h"

namespace emberfall {

class SoftRaster {
 public:
  /// `threads` 0: one per core, at most eight.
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

  bool empty() const { return quads_.empty() && triangles_.empty(); }
  /// Rasterises everything queued into the target, in queue order.
  void Flush();

  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

 private:
  struct Quad {
    const uint32_t* pixels;
    int pitch;                 // texture pixels per row
    int sx, sy, sw, sh;        // source rectangle
    float x0, y0, x1, y1;      // destination bounds, clipped later
    float u0, v0;              // texel coordinates at target point (0, 0)
    float du_dx, du_dy, dv_dx, dv_dy;
    float inv_du_dx, inv_dv_dx;  // 0 when the texture does not change along a row
    uint32_t tint;             // ARGB multipliers
  };
  struct Triangle {
    Corner c[3];
  };
  struct Op {
    bool quad;
    uint32_t index;
  };
  void RasterShare(unsigned index) const;
  void DrawQuad(const Quad& q, int y_begin, int y_end) const;
  void DrawTriangle(const Triangle& t, int y_begin, int y_end) const;
  void WorkerLoop(unsigned index);

  SDL_Surface* target_ = nullptr;
  std::vector<Quad> quads_;
  std::vector<Triangle> triangles_;
  std::vector<Op> ops_;
  std::vector<std::vector<uint32_t>> bins_;  // per strip of rows: the ops reaching into it

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t generation_ = 0;
  unsigned pending_ = 0;
  bool stopping_ = false;
};

}  // namespace emberfall
