/*
 * Draw calls are recorded first and turned into pixels only in Flush. QueueTexture and
 * QueueTriangle append a shape and an op, Flush sorts op indices into strips of rows, and
 * RasterShare draws the strips of one thread. The thread calling Flush takes share 0 and each
 * worker one more, so no two threads write the same row and the pixel loops need no lock. The
 * mutex covers only the generation number, the pending count and the stop flag, so queueing,
 * set_target and Flush belong on one thread.
 */
#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace emberfall {
namespace {

constexpr unsigned kMaxThreads = 8;
constexpr int kStripRows = 16;

/// x / 255 for x in [0, 255 * 255], rounded.
inline uint32_t Div255(uint32_t x) {
  // Two shifts replace the division: 255 * 255 + 128 = 65153, plus 65153 >> 8 = 254 makes 65407,
  // and 65407 >> 8 = 255.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Clamped before scaling, so that a value outside 0 to 1 cannot spill into the neighbouring
// channel once packed.
inline uint32_t Byte(float v) {
  return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

/// Source colour `s` (its alpha byte ignored) at coverage `a` (0..255) over `d`: SDL's blend
/// mode on ARGB8888, two channels per multiply.
inline uint32_t BlendOver(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t na = 255 - a;
  s |= 0xFF000000u;  // the result's alpha is a + da * (1 - a)
  // Since a + na is 255, each channel's sum is at most 65025, and 65407 after the rounding below,
  // so it fits in 16 bits and never carries into the channel above.
  uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na;
  uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * na;
  rb += 0x800080u;
  ag += 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  // Alpha and green were shifted down by 8 before the multiply, so their results already lie in
  // the right bytes and the final shift is left out.
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

/// Narrows [x_lo, x_hi) (pixel centres) to where lo <= base + k * x < hi; false when empty.
/// `inv_k` is 1 / k, or 0 when k is too small to matter.
inline bool Solve(float base, float inv_k, float lo, float hi, float& x_lo, float& x_hi) {
  if (inv_k == 0) return base >= lo && base < hi && x_lo < x_hi;
  float a = (lo - base) * inv_k, b = (hi - base) * inv_k;
  // A negative slope meets the upper bound first: base 10, k -1 and the range 0 to 4 give 10 and
  // 6, which are swapped.
  if (a > b) std::swap(a, b);
  x_lo = std::max(x_lo, a);
  x_hi = std::min(x_hi, b);
  return x_lo < x_hi;
}

}  // namespace

SoftRaster::SoftRaster(unsigned threads) {
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one thread.
  // An explicit count is not limited to eight.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i] { WorkerLoop(i); });
}

SoftRaster::~SoftRaster() {
  {
    // Set under the mutex, so that a worker between testing its condition and falling asleep
    // cannot miss the wake-up. Draws still queued are dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void SoftRaster::set_target(SDL_Surface* target) {
  // Queued draws hold positions meant for the old target and read target_ only when rasterised, so
  // they go out before the pointer changes.
  if (target != target_) Flush();
  target_ = target;
}

void SoftRaster::QueueTexture(const SDL_Surface* texture, const SDL_Rect& src, const SDL_FRect& dst, float angle,
                              bool flip_x, bool flip_y, Color tint) {
  if (!target_ || !texture || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
  Quad q;
  q.pixels = static_cast<const uint32_t*>(texture->pixels);
  q.pitch = texture->pitch / 4;
  // A source running past the right or bottom edge is cut: src.x 60 and width 10 in a texture 64
  // wide leave sw 4. The destination keeps its size, so the remaining texels stretch over it.
  q.sx = std::clamp(src.x, 0, texture->w - 1);
  q.sy = std::clamp(src.y, 0, texture->h - 1);
  q.sw = std::min(src.w, texture->w - q.sx);
  q.sh = std::min(src.h, texture->h - q.sy);
  // The quad turns clockwise by `a` in the y-down target; a target point maps back through the
  // opposite turn into the rectangle's own frame, then into texels.
  const float a = -angle * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
  const float su = q.sw / dst.w, sv = q.sh / dst.h;
  // local x' = c*(x-cx) + s*(y-cy), y' = -s*(x-cx) + c*(y-cy)
  q.du_dx = c * su, q.du_dy = s * su;
  q.dv_dx = -s * sv, q.dv_dy = c * sv;
  // Folds the shift to the centre and back into one constant, so that u = u0 + du_dx * x + du_dy *
  // y. For 32 texels drawn unturned, 64 wide at dst.x 100, cx is 132 and u0 is (-132 + 32) * 0.5 =
  // -50, which reaches 0 at x = 100.
  q.u0 = (-(c * cx + s * cy) + dst.w * 0.5f) * su;
  q.v0 = (-(-s * cx + c * cy) + dst.h * 0.5f) * sv;
  // Mirroring turns u into sw - u, so slope and offset change together, and before the inverses
  // are taken from the slopes.
  if (flip_x) q.du_dx = -q.du_dx, q.du_dy = -q.du_dy, q.u0 = q.sw - q.u0;
  if (flip_y) q.dv_dx = -q.dv_dx, q.dv_dy = -q.dv_dy, q.v0 = q.sh - q.v0;
  q.inv_du_dx = std::abs(q.du_dx) < 1e-6f ? 0 : 1 / q.du_dx;
  q.inv_dv_dx = std::abs(q.dv_dx) < 1e-6f ? 0 : 1 / q.dv_dx;
  // Half extents of the upright box round the turned rectangle: 64 by 32 turned by 90 degrees
  // gives hx 16 and hy 32.
  const float hx = 0.5f * (std::abs(c) * dst.w + std::abs(s) * dst.h);
  const float hy = 0.5f * (std::abs(s) * dst.w + std::abs(c) * dst.h);
  q.x0 = cx - hx, q.x1 = cx + hx, q.y0 = cy - hy, q.y1 = cy + hy;
  if (q.x1 <= 0 || q.y1 <= 0 || q.x0 >= target_->w || q.y0 >= target_->h) return;
  q.tint = (Byte(tint.a) << 24) | (Byte(tint.r) << 16) | (Byte(tint.g) << 8) | Byte(tint.b);
  if ((q.tint >> 24) == 0) return;
  // Pushed before the quad, while size() is still the index that quad will get.
  ops_.push_back({true, static_cast<uint32_t>(quads_.size())});
  quads_.push_back(q);
}

void SoftRaster::QueueTriangle(const Corner& a, const Corner& b, const Corner& c) {
  if (!target_) return;
  ops_.push_back({false, static_cast<uint32_t>(triangles_.size())});
  triangles_.push_back({{a, b, c}});
}

void SoftRaster::Flush() {
  if (ops_.empty() || !target_) {
    ops_.clear(), quads_.clear(), triangles_.clear();
    return;
  }
  // Each strip of rows gets the draws that reach into it, in queue order.
  const int h = target_->h, strips = (h + kStripRows - 1) / kStripRows;
  // The strip count is rounded up: 1080 rows make 68 strips, the last with 8 rows. Bins only grow,
  // and all are cleared, so no index from an earlier flush survives.
  if (bins_.size() < static_cast<size_t>(strips)) bins_.resize(strips);
  for (auto& bin : bins_) bin.clear();
  for (uint32_t i = 0; i < ops_.size(); ++i) {
    float y0, y1;
    if (ops_[i].quad) {
      y0 = quads_[ops_[i].index].y0, y1 = quads_[ops_[i].index].y1;
    } else {
      const Corner* c = triangles_[ops_[i].index].c;
      y0 = std::min({c[0].at.y, c[1].at.y, c[2].at.y}), y1 = std::max({c[0].at.y, c[1].at.y, c[2].at.y});
    }
    // Rows 10.5 to 40.2 go to strips 0 to 2, as 10 / 16 is 0 and 41 / 16 is 2. A strip that is
    // merely touched does no harm, since the draw functions clip by row.
    const int first = std::max(0, static_cast<int>(std::floor(y0)) / kStripRows);
    const int last = std::min(strips - 1, static_cast<int>(std::ceil(y1)) / kStripRows);
    for (int s = first; s <= last; ++s) bins_[s].push_back(i);
  }
  if (!workers_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The queues and bins are complete by now, and a worker reading the new number under this
    // mutex sees them too. pending_ is set in the same section, before any worker can count it
    // down.
    ++generation_;
    pending_ = static_cast<unsigned>(workers_.size());
  }
  start_.notify_all();
  RasterShare(0);
  if (!workers_.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Workers read the queues without a lock, so these may be cleared only after the last one has
    // finished.
    done_.wait(lock, [this] { return pending_ == 0; });
  }
  ops_.clear(), quads_.clear(), triangles_.clear();
}

void SoftRaster::WorkerLoop(unsigned index) {
  // The last generation this worker drew. A spurious wake-up finds the number unchanged and sleeps
  // again, while a Flush begun before the thread first waited is still noticed.
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    RasterShare(index);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

void SoftRaster::RasterShare(unsigned index) const {
  // Strips of rows dealt out in turn, so that a crowd in one part of the picture is shared.
  const int h = target_->h, threads = static_cast<int>(workers_.size()) + 1;
  // With 4 threads, share 1 draws strips 1, 5, 9 and so on.
  for (int s = static_cast<int>(index); s * kStripRows < h; s += threads) {
    const int y_begin = s * kStripRows, y_end = std::min(h, y_begin + kStripRows);
    for (uint32_t i : bins_[s]) {
      const Op& op = ops_[i];
      if (op.quad)
        DrawQuad(quads_[op.index], y_begin, y_end);
      else
        DrawTriangle(triangles_[op.index], y_begin, y_end);
    }
  }
}

void SoftRaster::DrawQuad(const Quad& q, int y_begin, int y_end) const {
  // Locals, so that the pixel stores cannot make the compiler reload the quad.
  const int W = target_->w, pitch = target_->pitch;
  const uint32_t* const texels = q.pixels + q.sy * q.pitch + q.sx;
  const int tex_pitch = q.pitch;
  const int32_t u_max = q.sw - 1, v_max = q.sh - 1;
  auto* rows = static_cast<uint8_t*>(target_->pixels);
  // A row is drawn when its centre lies in [y0, y1): bounds 10.5 to 12.5 give rows 10 and 11, so
  // unturned quads that share an edge do not both draw a row there.
  const int first = std::max(y_begin, static_cast<int>(std::ceil(q.y0 - 0.5f)));
  const int last = std::min(y_end, static_cast<int>(std::ceil(q.y1 - 0.5f)));
  const uint32_t ta = q.tint >> 24, tr = (q.tint >> 16) & 255, tg = (q.tint >> 8) & 255, tb = q.tint & 255;
  const bool plain = q.tint == 0xFFFFFFFFu;
  const int32_t du = static_cast<int32_t>(q.du_dx * 65536.0f), dv = static_cast<int32_t>(q.dv_dx * 65536.0f);
  for (int y = first; y < last; ++y) {
    const float yc = y + 0.5f;
    const float ub = q.u0 + q.du_dy * yc, vb = q.v0 + q.dv_dy * yc;
    float lo = std::max(0.0f, q.x0), hi = std::min(static_cast<float>(W), q.x1);
    // Each source axis cuts the row to the pixels whose centres map inside the source rectangle,
    // which spares the pixel loops an inside test.
    if (!Solve(ub, q.inv_du_dx, 0, static_cast<float>(q.sw), lo, hi)) continue;
    if (!Solve(vb, q.inv_dv_dx, 0, static_cast<float>(q.sh), lo, hi)) continue;
    const int x_begin = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
    const int x_end = std::min(W, static_cast<int>(std::ceil(hi - 0.5f)));
    if (x_begin >= x_end) continue;
    // Texel coordinates in 16.16 fixed point, stepped along the row.
    const float xc = x_begin + 0.5f;
    // Computed afresh in float for each row, so that the error of the truncated step builds up
    // along one row only.
    int32_t u = static_cast<int32_t>((ub + q.du_dx * xc) * 65536.0f);
    int32_t v = static_cast<int32_t>((vb + q.dv_dx * xc) * 65536.0f);
    uint32_t* out = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(y) * pitch) + x_begin;
    uint32_t* const end = out + (x_end - x_begin);
    if (plain) {
      for (; out != end; ++out, u += du, v += dv) {
        // That error can carry a coordinate just past the edge; the clamp keeps the read inside
        // the source rectangle, so neighbouring pictures in the same texture do not bleed in.
        const int32_t tx = std::clamp(u >> 16, 0, u_max), ty = std::clamp(v >> 16, 0, v_max);
        const uint32_t t = texels[ty * tex_pitch + tx];
        const uint32_t a = t >> 24;
        // Both shortcuts give what BlendOver would: full coverage yields the texel, zero coverage
        // the old pixel.
        if (a == 255)
          *out = t;
        else if (a != 0)
          *out = BlendOver(*out, t, a);
      }
    } else {
      for (; out != end; ++out, u += du, v += dv) {
        const int32_t tx = std::clamp(u >> 16, 0, u_max), ty = std::clamp(v >> 16, 0, v_max);
        const uint32_t t = texels[ty * tex_pitch + tx];
        const uint32_t a = Div255((t >> 24) * ta);
        if (a == 0) continue;
        *out = BlendOver(*out, Pack(Div255(((t >> 16) & 255) * tr), Div255(((t >> 8) & 255) * tg), Div255((t & 255) * tb)),
                         a);
      }
    }
  }
}

void SoftRaster::DrawTriangle(const Triangle& t, int y_begin, int y_end) const {
  const Vec2 p0 = t.c[0].at, p1 = t.c[1].at, p2 = t.c[2].at;
  // Twice the signed area. Dividing by it makes the weights positive inside for either winding, so
  // corner order is free; a triangle with almost no area is dropped before the division.
  const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  if (std::abs(area) < 1e-6f) return;
  const int W = target_->w;
  const int x_begin = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x_end = std::min(W, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int first = std::max(y_begin, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int last = std::min(y_end, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  auto* rows = static_cast<uint8_t*>(target_->pixels);
  const float inv = 1 / area;
  for (int y = first; y < last; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(y) * target_->pitch);
    const float yc = y + 0.5f;
    for (int x = x_begin; x < x_end; ++x) {
      const float xc = x + 0.5f;
      // Barycentric weights, each the share of the sub-triangle opposite its corner.
      const float w0 = ((p1.x - xc) * (p2.y - yc) - (p1.y - yc) * (p2.x - xc)) * inv;
      const float w1 = ((p2.x - xc) * (p0.y - yc) - (p2.y - yc) * (p0.x - xc)) * inv;
      const float w2 = 1 - w0 - w1;
      // A negative weight puts the pixel centre beyond the edge opposite that corner; a centre
      // exactly on an edge counts as inside.
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const Color &c0 = t.c[0].color, &c1 = t.c[1].color, &c2 = t.c[2].color;
      const uint32_t a = Byte(c0.a * w0 + c1.a * w1 + c2.a * w2);
      if (a == 0) continue;
      out[x] = BlendOver(out[x],
                         Pack(Byte(c0.r * w0 + c1.r * w1 + c2.r * w2), Byte(c0.g * w0 + c1.g * w1 + c2.g * w2),
                              Byte(c0.b * w0 + c1.b * w1 + c2.b * w2)),
                         a);
    }
  }
}

}  // namespace emberfall
