#include "platform/render/soft_raster.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace emberfall {
namespace {

constexpr int kStripRows = 8;
constexpr size_t kBatchOps = 1024;  // draws handed to the workers at a time
// The first batch after the workers ran out of work is handed out sooner, so that they start
// while the caller queues the rest.
constexpr size_t kFirstBatchOps = 128;
// Draws queued between looks at whether the workers have drawn all they were given.
constexpr size_t kEarlyOps = 64;
// How long a thread out of work spins before it sleeps: a batch often follows within it.
constexpr int kSpins = 4000;
// Items of parallel work taken at a time.
constexpr size_t kWorkChunk = 64;

inline void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// A texture and tint get a tinted copy once drawn this many times in one frame, or in this many
// frames in a row: bullets and glows, a few fixed colours drawn hundreds of times, pay for it at
// once; a fading particle's tint, new every frame, never does.
constexpr int kTintUses = 8;
constexpr int kTintFrames = 3;
// Bounds on what the copies hold: textures and tints followed, texels of one copy, all bytes.
constexpr size_t kTintEntries = 256;
constexpr size_t kTintTexels = 256 * 256;
constexpr size_t kTintBytes = 8u << 20;

std::atomic<bool> g_tinted_copies{true};
std::atomic<bool> g_triangle_ranges{true};
std::atomic<size_t> g_tinted_bytes{0};

/// x / 255 for x in [0, 255 * 255], rounded.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

/// v (0..1) in 0..255, rounded half away from zero (as lround), NaN as 0: without a call to
/// lround, since it runs for every pixel of a triangle.
inline uint32_t Byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  const float x = v * 255;
  const auto whole = static_cast<uint32_t>(x);
  return whole + (x - static_cast<float>(whole) >= 0.5f);  // the difference is exact
}

/// Source colour `s` (its alpha byte ignored) at coverage `a` (0..255) over `d`: SDL's blend
/// mode on ARGB8888, two channels per multiply.
inline uint32_t BlendOver(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t na = 255 - a;
  s |= 0xFF000000u;  // the result's alpha is a + da * (1 - a)
  uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na;
  uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * na;
  rb += 0x800080u;
  ag += 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

/// Narrows [x_lo, x_hi) (pixel centres) to where lo <= base + k * x < hi; false when empty.
/// `inv_k` is 1 / k, or 0 when k is too small to matter.
inline bool Solve(float base, float inv_k, float lo, float hi, float& x_lo, float& x_hi) {
  if (inv_k == 0) return base >= lo && base < hi && x_lo < x_hi;
  float a = (lo - base) * inv_k, b = (hi - base) * inv_k;
  if (a > b) std::swap(a, b);
  x_lo = std::max(x_lo, a);
  x_hi = std::min(x_hi, b);
  return x_lo < x_hi;
}

/// One row of a textured quad: target pixels [out, end), texel coordinates in 16.16 fixed point
/// at the first and their step per pixel.
struct Row {
  uint32_t* out;
  uint32_t* end;
  const uint32_t* texels;
  int tex_pitch;
  int32_t u, v, du, dv, u_max, v_max;
  uint32_t tint;
};

enum class Tinting { kNone, kAlpha, kFull };

/// The texel under the next pixel of the row; steps the coordinates.
template <bool kStraight>
inline uint32_t NextTexel(const Row& r, const uint32_t* line, int32_t& u, int32_t& v) {
  uint32_t t;
  if constexpr (kStraight) {
    t = line[std::clamp(u >> 16, 0, r.u_max)];
  } else {
    t = r.texels[std::clamp(v >> 16, 0, r.v_max) * r.tex_pitch + std::clamp(u >> 16, 0, r.u_max)];
    v += r.dv;
  }
  u += r.du;
  return t;
}

/// One pixel, tinted and blended.
template <Tinting kTint>
inline void BlendPixel(uint32_t* out, uint32_t t, uint32_t tint) {
  uint32_t a = t >> 24;
  if constexpr (kTint == Tinting::kNone) {
    if (a == 255) {
      *out = t;
      return;
    }
  } else {
    a = Div255(a * (tint >> 24));
  }
  if (a == 0) return;
  if constexpr (kTint == Tinting::kFull)
    t = Pack(Div255(((t >> 16) & 255) * ((tint >> 16) & 255)), Div255(((t >> 8) & 255) * ((tint >> 8) & 255)),
             Div255((t & 255) * (tint & 255)));
  *out = BlendOver(*out, t, a);
}

#if defined(__SSE2__)
/// x / 255, rounded, in each 16-bit lane (x at most 255 * 255).
inline __m128i Div255x8(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

/// Four pixels at once: the same sums as BlendPixel, two pixels' channels per register.
/// `tint16`: the colour multipliers per 16-bit channel lane (b g r 255, twice); `alpha16`: the
/// alpha multiplier in every lane.
template <Tinting kTint>
inline void BlendFour(uint32_t* out, __m128i t, __m128i tint16, __m128i alpha16) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = _mm_srli_epi32(t, 24);
  if constexpr (kTint != Tinting::kNone) a = Div255x8(_mm_mullo_epi16(a, alpha16));
  // Each pixel's alpha in all four of its channel lanes.
  const __m128i a16 = _mm_packs_epi32(a, a);           // a0 a1 a2 a3 a0 a1 a2 a3
  const __m128i pairs = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
  const __m128i a_lo = _mm_unpacklo_epi32(pairs, pairs), a_hi = _mm_unpackhi_epi32(pairs, pairs);
  const __m128i ff = _mm_set1_epi16(255);
  t = _mm_or_si128(t, _mm_set1_epi32(static_cast<int>(0xFF000000u)));  // the result's alpha: a + da * (1 - a)
  __m128i s_lo = _mm_unpacklo_epi8(t, zero), s_hi = _mm_unpackhi_epi8(t, zero);
  if constexpr (kTint == Tinting::kFull) {
    s_lo = Div255x8(_mm_mullo_epi16(s_lo, tint16));
    s_hi = Div255x8(_mm_mullo_epi16(s_hi, tint16));
  }
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
  const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
  const __m128i r_lo =
      Div255x8(_mm_add_epi16(_mm_mullo_epi16(s_lo, a_lo), _mm_mullo_epi16(d_lo, _mm_sub_epi16(ff, a_lo))));
  const __m128i r_hi =
      Div255x8(_mm_add_epi16(_mm_mullo_epi16(s_hi, a_hi), _mm_mullo_epi16(d_hi, _mm_sub_epi16(ff, a_hi))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(r_lo, r_hi));
}
#endif

/// The row's pixels, four at a time where SSE2 is; `kStraight` when the texel row does not
/// change along it (no turn).
template <Tinting kTint, bool kStraight>
void DrawRowNarrow(const Row& r) {
  const uint32_t* line = r.texels + std::clamp(r.v >> 16, 0, r.v_max) * r.tex_pitch;
  int32_t u = r.u, v = r.v;
  uint32_t* out = r.out;
#if defined(__SSE2__)
  const auto tb = static_cast<short>(r.tint & 255), tg = static_cast<short>((r.tint >> 8) & 255),
             tr = static_cast<short>((r.tint >> 16) & 255);
  const __m128i tint16 = _mm_setr_epi16(tb, tg, tr, 255, tb, tg, tr, 255);
  const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(r.tint >> 24));
  for (; r.end - out >= 4; out += 4) {
    const uint32_t t0 = NextTexel<kStraight>(r, line, u, v), t1 = NextTexel<kStraight>(r, line, u, v);
    const uint32_t t2 = NextTexel<kStraight>(r, line, u, v), t3 = NextTexel<kStraight>(r, line, u, v);
    const uint32_t any = t0 | t1 | t2 | t3;
    if ((any >> 24) == 0) continue;  // all clear
    if constexpr (kTint == Tinting::kNone)
      if ((t0 & t1 & t2 & t3) >> 24 == 255) {
        out[0] = t0, out[1] = t1, out[2] = t2, out[3] = t3;
        continue;
      }
    const __m128i t = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2),
                                     static_cast<int>(t3));
    BlendFour<kTint>(out, t, tint16, alpha16);
  }
#endif
  for (; out != r.end; ++out) BlendPixel<kTint>(out, NextTexel<kStraight>(r, line, u, v), r.tint);
}

#if defined(__x86_64__)
#define EMBERFALL_WIDE_ROWS 1
/// The widest rows this CPU can draw: sixteen pixels at a time with AVX-512, eight with AVX2.
int WidestRows() {
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return 16;
  return __builtin_cpu_supports("avx2") ? 8 : 4;
}
/// `n` texels tinted: each channel c * tint_c / 255, rounded (a fireball's first frame makes a
/// 256 x 256 copy, so four texels go at a time where the CPU has SSE2).
void TintRow(const uint32_t* in, uint32_t* out, int n, uint32_t tint) {
  const uint32_t ta = tint >> 24, tr = (tint >> 16) & 255, tg = (tint >> 8) & 255, tb = tint & 255;
  int x = 0;
#if defined(__SSE2__)
  // Two texels' bytes in each register, widened to 16 bits: at most 255 * 255 + 128 + 255 there.
  const __m128i factors = _mm_setr_epi16(
      static_cast<short>(tb), static_cast<short>(tg), static_cast<short>(tr), static_cast<short>(ta),
      static_cast<short>(tb), static_cast<short>(tg), static_cast<short>(tr), static_cast<short>(ta));
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  auto div255 = [&](__m128i v) {  // Div255 in each lane
    v = _mm_add_epi16(v, half);
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
  };
  for (; x + 4 <= n; x += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), factors));
    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), factors));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x) {
    const uint32_t t = in[x];
    out[x] = (Div255((t >> 24) * ta) << 24) | (Div255(((t >> 16) & 255) * tr) << 16) |
             (Div255(((t >> 8) & 255) * tg) << 8) | Div255((t & 255) * tb);
  }
}

/// Pixels a row is drawn at a time: 4, or 8 and 16 where the CPU can (the same sums as
/// BlendPixel either way).
int g_row_pixels = WidestRows();

/// x / 255, rounded, in each 16-bit lane (x at most 255 * 255): the same as Div255, since
/// (y + (y >> 8)) >> 8 equals y * 257 >> 16 for every y below 65536.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

/// The lanes 0..7 and 8..15, for masks by count.
__attribute__((target("avx2"))) inline __m256i Lanes(int first) {
  return _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first));
}

/// Eight texels at or after `at`, of which `left` are in the texture row: a plain load where
/// all eight are, else only those (the rest read as clear).
__attribute__((target("avx2"))) inline __m256i LoadTexels(const int* at, int left) {
  if (left >= 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_maskload_epi32(at, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), Lanes(0)));
}

/// Eight texels of one texture row `line` (`width` texels) at the indices `ui`, each in
/// [lo, hi]: one or two loads shuffled into place where they lie within sixteen texels (a
/// gather is slow on some CPUs), else a gather.
__attribute__((target("avx2"))) inline __m256i FetchLine(const int* line, int width, __m256i ui, int lo,
                                                         int hi) {
  if (hi - lo >= 16) return _mm256_i32gather_epi32(line, ui, 4);
  const __m256i at = _mm256_sub_epi32(ui, _mm256_set1_epi32(lo));
  const __m256i first = _mm256_permutevar8x32_epi32(LoadTexels(line + lo, width - lo), at);
  if (hi - lo < 8) return first;
  const __m256i second = _mm256_permutevar8x32_epi32(LoadTexels(line + lo + 8, width - lo - 8), at);
  return _mm256_blendv_epi8(first, second, _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7)));
}

/// The texels (in [0, max]) under a run's first lane and the lane `last` steps on, lowest first:
/// coordinates are linear along a row, so those two bound the whole run's.
inline void RunTexels(uint32_t first, uint32_t step, uint32_t last, int max, int& lo, int& hi) {
  const int a = std::clamp(static_cast<int32_t>(first) >> 16, 0, max);
  const int b = std::clamp(static_cast<int32_t>(first + step * last) >> 16, 0, max);
  lo = std::min(a, b), hi = std::max(a, b);
}

/// A run of a turned row meets at most this many texture rows when it is fetched row by row;
/// past that it is gathered.
constexpr int kFetchRows = 4;

/// What the wide rows of one quad share, worked out once for all of them.
struct WideQuad {
  __m256i du_lanes, dv_lanes;  // each lane's step from the run's first pixel
  __m256i du8, dv8;            // the step from one run to the next
  __m256i u_max, v_max, pitch;
  __m256i tint16;   // the colour multipliers per 16-bit channel lane (b g r 255, four times)
  __m256i alpha16;  // the alpha multiplier in every lane
};

__attribute__((target("avx2"))) inline WideQuad MakeWideQuad(const Row& r) {
  WideQuad k;
  const __m256i lanes = Lanes(0);
  k.du_lanes = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(r.du));
  k.dv_lanes = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(r.dv));
  // Steps in unsigned arithmetic: the same wrap-around as stepping pixel by pixel.
  k.du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.du) * 8u));
  k.dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.dv) * 8u));
  k.u_max = _mm256_set1_epi32(r.u_max), k.v_max = _mm256_set1_epi32(r.v_max);
  k.pitch = _mm256_set1_epi32(r.tex_pitch);
  const auto tb = static_cast<short>(r.tint & 255), tg = static_cast<short>((r.tint >> 8) & 255),
             tr = static_cast<short>((r.tint >> 16) & 255);
  k.tint16 = _mm256_setr_epi16(tb, tg, tr, 255, tb, tg, tr, 255, tb, tg, tr, 255, tb, tg, tr, 255);
  k.alpha16 = _mm256_set1_epi16(static_cast<short>(r.tint >> 24));
  return k;
}

/// The whole row in runs of eight pixels, the last one masked to the pixels left. Texel
/// coordinates are stepped for all eight at once; the texels of a run are loaded from the
/// texture rows it meets where they are few and close together, and gathered where not.
template <Tinting kTint, bool kStraight>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void DrawRowWide(const Row& r,
                                                                               const WideQuad& k) {
  const int count = static_cast<int>(r.end - r.out);
  const __m256i lanes = Lanes(0);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(r.u), k.du_lanes);
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(r.v), k.dv_lanes);
  // The same for the run's first and last lanes, whose texels bound the run's (u and v are
  // linear along the row).
  const uint32_t du = static_cast<uint32_t>(r.du), dv = static_cast<uint32_t>(r.dv);
  uint32_t u_first = static_cast<uint32_t>(r.u), v_first = static_cast<uint32_t>(r.v);
  const int width = r.u_max + 1;
  const __m256i zero = _mm256_setzero_si256();
  const auto* texels = reinterpret_cast<const int*>(r.texels);
  const auto* line = texels + std::clamp(r.v >> 16, 0, r.v_max) * r.tex_pitch;
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i ff = _mm256_set1_epi16(255);
  // Each pixel's alpha (the low byte of its 32-bit lane) into the four 16-bit lanes of its
  // channels, for the pixels unpacked low (0, 1 of each half) and high (2, 3).
  const __m256i spread_lo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0,
                                             -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
  const __m256i spread_hi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8,
                                             -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
  uint32_t* out = r.out;
  for (int done = 0; done < count; done += 8, out += 8, u_first += du * 8u, v_first += dv * 8u) {
    const bool whole = count - done >= 8;
    const __m256i ui = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), zero), k.u_max);
    int u_lo, u_hi;
    RunTexels(u_first, du, 7, r.u_max, u_lo, u_hi);
    __m256i t;
    if constexpr (kStraight) {
      t = FetchLine(line, width, ui, u_lo, u_hi);
    } else {
      const __m256i vi = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), zero), k.v_max);
      int v_lo, v_hi;
      RunTexels(v_first, dv, 7, r.v_max, v_lo, v_hi);
      if (v_hi - v_lo < kFetchRows && u_hi - u_lo < 16) {
        t = FetchLine(texels + v_lo * r.tex_pitch, width, ui, u_lo, u_hi);
        for (int row = v_lo + 1; row <= v_hi; ++row)
          t = _mm256_blendv_epi8(t, FetchLine(texels + row * r.tex_pitch, width, ui, u_lo, u_hi),
                                 _mm256_cmpeq_epi32(vi, _mm256_set1_epi32(row)));
      } else {
        t = _mm256_i32gather_epi32(texels, _mm256_add_epi32(_mm256_mullo_epi32(vi, k.pitch), ui), 4);
      }
      v = _mm256_add_epi32(v, k.dv8);
    }
    u = _mm256_add_epi32(u, k.du8);
    // The lanes of pixels in the row: all but in the last run, whose others are left clear.
    const __m256i in =
        whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(count - done), lanes);
    if (!whole) t = _mm256_and_si256(t, in);
    __m256i a = _mm256_srli_epi32(t, 24);
    if (_mm256_testz_si256(a, a)) continue;  // all clear (and so every lane past the row's end)
    auto* dst = reinterpret_cast<int*>(out);
    if constexpr (kTint == Tinting::kNone) {
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(t, opaque), opaque)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), t);  // all opaque: a whole run
        continue;
      }
    } else {
      a = Div255x16(_mm256_mullo_epi16(a, k.alpha16));
    }
    const __m256i a_lo = _mm256_shuffle_epi8(a, spread_lo), a_hi = _mm256_shuffle_epi8(a, spread_hi);
    t = _mm256_or_si256(t, opaque);  // the result's alpha: a + da * (1 - a)
    __m256i s_lo = _mm256_unpacklo_epi8(t, zero), s_hi = _mm256_unpackhi_epi8(t, zero);
    if constexpr (kTint == Tinting::kFull) {
      s_lo = Div255x16(_mm256_mullo_epi16(s_lo, k.tint16));
      s_hi = Div255x16(_mm256_mullo_epi16(s_hi, k.tint16));
    }
    // Plain loads and stores but in the last run: masked ones are slow on some CPUs.
    const __m256i d =
        whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst)) : _mm256_maskload_epi32(dst, in);
    const __m256i d_lo = _mm256_unpacklo_epi8(d, zero), d_hi = _mm256_unpackhi_epi8(d, zero);
    const __m256i r_lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s_lo, a_lo),
                                                    _mm256_mullo_epi16(d_lo, _mm256_sub_epi16(ff, a_lo))));
    const __m256i r_hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s_hi, a_hi),
                                                    _mm256_mullo_epi16(d_hi, _mm256_sub_epi16(ff, a_hi))));
    const __m256i result = _mm256_packus_epi16(r_lo, r_hi);
    if (whole)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), result);
    else
      _mm256_maskstore_epi32(dst, in, result);
  }
}

#define EMBERFALL_WIDEST_ROWS 1
// GCC 12's AVX-512 intrinsics fill their unused lanes from a self-initialised register, which
// it then reports as uninitialised wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
/// Rows sixteen pixels at a time where the CPU has AVX-512 (words and bytes, and its masks on
/// narrower registers): the same sums again.
#define EMBERFALL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

/// The first `count` of sixteen lanes (all when count >= 16, none when count <= 0).
inline __mmask16 FirstLanes(int count) {
  return count >= 16 ? static_cast<__mmask16>(0xFFFF)
                     : static_cast<__mmask16>((1u << std::max(count, 0)) - 1);
}

EMBERFALL_AVX512 inline __m512i Div255x32(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

/// Sixteen texels at or after `at`, of which `left` are in the texture row (the rest read as clear).
EMBERFALL_AVX512 inline __m512i LoadTexels16(const int* at, int left) {
  if (left >= 16) return _mm512_loadu_si512(at);
  return _mm512_maskz_loadu_epi32(FirstLanes(left), at);
}

/// Sixteen texels of one texture row `line` (`width` texels) at the indices `ui`, each in
/// [lo, hi]: one or two loads picked into place where they lie within 32 texels, else a gather.
EMBERFALL_AVX512 inline __m512i FetchLine16(const int* line, int width, __m512i ui, int lo, int hi) {
  if (hi - lo >= 32) return _mm512_i32gather_epi32(ui, line, 4);
  const __m512i at = _mm512_sub_epi32(ui, _mm512_set1_epi32(lo));
  const __m512i first = LoadTexels16(line + lo, width - lo);
  if (hi - lo < 16) return _mm512_permutexvar_epi32(at, first);
  return _mm512_permutex2var_epi32(first, at, LoadTexels16(line + lo + 16, width - lo - 16));
}

/// What the sixteen-pixel rows of one quad share.
struct WidestQuad {
  __m512i du_lanes, dv_lanes;  // each lane's step from the run's first pixel
  __m512i du16, dv16;          // the step from one run to the next
  __m512i u_max, v_max, pitch;
  __m512i tint16;   // the colour multipliers per 16-bit channel lane (b g r 255, eight times)
  __m512i alpha16;  // the alpha multiplier in every lane
};

EMBERFALL_AVX512 inline WidestQuad MakeWidestQuad(const Row& r) {
  WidestQuad k;
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  k.du_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(r.du));
  k.dv_lanes = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(r.dv));
  k.du16 = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.du) * 16u));
  k.dv16 = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(r.dv) * 16u));
  k.u_max = _mm512_set1_epi32(r.u_max), k.v_max = _mm512_set1_epi32(r.v_max);
  k.pitch = _mm512_set1_epi32(r.tex_pitch);
  const auto tb = static_cast<short>(r.tint & 255), tg = static_cast<short>((r.tint >> 8) & 255),
             tr = static_cast<short>((r.tint >> 16) & 255);
  k.tint16 = _mm512_broadcast_i32x4(_mm_setr_epi16(tb, tg, tr, 255, tb, tg, tr, 255));
  k.alpha16 = _mm512_set1_epi16(static_cast<short>(r.tint >> 24));
  return k;
}

/// The whole row in runs of sixteen pixels, the last one masked to the pixels left; as
/// DrawRowWide otherwise.
template <Tinting kTint, bool kStraight>
[[gnu::always_inline]] EMBERFALL_AVX512 inline void DrawRowWidest(const Row& r, const WidestQuad& k) {
  const int count = static_cast<int>(r.end - r.out);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(r.u), k.du_lanes);
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(r.v), k.dv_lanes);
  const uint32_t du = static_cast<uint32_t>(r.du), dv = static_cast<uint32_t>(r.dv);
  uint32_t u_first = static_cast<uint32_t>(r.u), v_first = static_cast<uint32_t>(r.v);
  const int width = r.u_max + 1;
  const __m512i zero = _mm512_setzero_si512();
  const auto* texels = reinterpret_cast<const int*>(r.texels);
  const auto* line = texels + std::clamp(r.v >> 16, 0, r.v_max) * r.tex_pitch;
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const __m512i ff = _mm512_set1_epi16(255);
  // Each pixel's alpha (the low byte of its 32-bit lane) into the four 16-bit lanes of its
  // channels, for the pixels unpacked low (0, 1 of each quarter) and high (2, 3).
  const __m512i spread_lo =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1));
  const __m512i spread_hi =
      _mm512_broadcast_i32x4(_mm_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1));
  uint32_t* out = r.out;
  for (int done = 0; done < count; done += 16, out += 16, u_first += du * 16u, v_first += dv * 16u) {
    const bool whole = count - done >= 16;
    const __m512i ui = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(u, 16), zero), k.u_max);
    int u_lo, u_hi;
    RunTexels(u_first, du, 15, r.u_max, u_lo, u_hi);
    __m512i t;
    if constexpr (kStraight) {
      t = FetchLine16(line, width, ui, u_lo, u_hi);
    } else {
      const __m512i vi = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(v, 16), zero), k.v_max);
      int v_lo, v_hi;
      RunTexels(v_first, dv, 15, r.v_max, v_lo, v_hi);
      if (v_hi - v_lo < kFetchRows && u_hi - u_lo < 32) {
        t = FetchLine16(texels + v_lo * r.tex_pitch, width, ui, u_lo, u_hi);
        for (int row = v_lo + 1; row <= v_hi; ++row)
          t = _mm512_mask_mov_epi32(t, _mm512_cmpeq_epi32_mask(vi, _mm512_set1_epi32(row)),
                                    FetchLine16(texels + row * r.tex_pitch, width, ui, u_lo, u_hi));
      } else {
        t = _mm512_i32gather_epi32(_mm512_add_epi32(_mm512_mullo_epi32(vi, k.pitch), ui), texels, 4);
      }
      v = _mm512_add_epi32(v, k.dv16);
    }
    u = _mm512_add_epi32(u, k.du16);
    // The lanes of pixels in the row: all but in the last run, whose others are left clear.
    const __mmask16 in = FirstLanes(count - done);
    if (!whole) t = _mm512_maskz_mov_epi32(in, t);
    if (_mm512_test_epi32_mask(t, opaque) == 0) continue;  // all clear (and so every lane past the row's end)
    __m512i a = _mm512_srli_epi32(t, 24);
    auto* dst = reinterpret_cast<int*>(out);
    if constexpr (kTint == Tinting::kNone) {
      if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(t, opaque), opaque) == 0xFFFF) {
        _mm512_storeu_si512(dst, t);  // all opaque: a whole run
        continue;
      }
    } else {
      a = Div255x32(_mm512_mullo_epi16(a, k.alpha16));
    }
    const __m512i a_lo = _mm512_shuffle_epi8(a, spread_lo), a_hi = _mm512_shuffle_epi8(a, spread_hi);
    t = _mm512_or_si512(t, opaque);  // the result's alpha: a + da * (1 - a)
    __m512i s_lo = _mm512_unpacklo_epi8(t, zero), s_hi = _mm512_unpackhi_epi8(t, zero);
    if constexpr (kTint == Tinting::kFull) {
      s_lo = Div255x32(_mm512_mullo_epi16(s_lo, k.tint16));
      s_hi = Div255x32(_mm512_mullo_epi16(s_hi, k.tint16));
    }
    const __m512i d = whole ? _mm512_loadu_si512(dst) : _mm512_maskz_loadu_epi32(in, dst);
    const __m512i d_lo = _mm512_unpacklo_epi8(d, zero), d_hi = _mm512_unpackhi_epi8(d, zero);
    const __m512i r_lo = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(s_lo, a_lo),
                                                    _mm512_mullo_epi16(d_lo, _mm512_sub_epi16(ff, a_lo))));
    const __m512i r_hi = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(s_hi, a_hi),
                                                    _mm512_mullo_epi16(d_hi, _mm512_sub_epi16(ff, a_hi))));
    const __m512i result = _mm512_packus_epi16(r_lo, r_hi);
    if (whole)
      _mm512_storeu_si512(dst, result);
    else
      _mm512_mask_storeu_epi32(dst, in, result);
  }
}
#endif

/// The rows of one quad within a strip of the target's rows, one after the other: where each
/// starts and ends on the target, and its texel coordinates there.
template <class Quad>
class QuadRowWalk {
 public:
  QuadRowWalk(const Quad& q, const SDL_Surface* target, int y_begin, int y_end)
      : q_(q),
        width_(target->w),
        pitch_(target->pitch),
        rows_(static_cast<uint8_t*>(target->pixels)),
        y_(std::max(y_begin, static_cast<int>(std::ceil(q.y0 - 0.5f)))),
        last_(std::min(y_end, static_cast<int>(std::ceil(q.y1 - 0.5f)))) {
    row_.texels = q.pixels + q.sy * q.pitch + q.sx;
    row_.tex_pitch = q.pitch;
    row_.du = static_cast<int32_t>(q.du_dx * 65536.0f), row_.dv = static_cast<int32_t>(q.dv_dx * 65536.0f);
    row_.u_max = q.sw - 1, row_.v_max = q.sh - 1;
    row_.tint = q.tint;
  }
  /// What every row shares (its target pixels and texel coordinates not set yet).
  const Row& shared() const { return row_; }
  /// The next row with pixels in it; false after the last one.
  [[gnu::always_inline]] bool Next(Row& row) {
    const Quad& q = q_;
    while (y_ < last_) {
      const int y = y_++;
      const float yc = y + 0.5f;
      const float ub = q.u0 + q.du_dy * yc, vb = q.v0 + q.dv_dy * yc;
      int x_begin, x_end;
      if (q.inv_dv_dx == 0 && ub == same_ub_) {
        // The same u as the row before and v not changing along the row: the same pixels and
        // u, only v to check (as Solve does when v does not change).
        if (!same_ok_ || !(vb >= 0 && vb < static_cast<float>(q.sh))) continue;
        x_begin = same_begin_, x_end = same_end_;
      } else {
        float lo = std::max(0.0f, q.x0), hi = std::min(static_cast<float>(width_), q.x1);
        const bool u_ok = Solve(ub, q.inv_du_dx, 0, static_cast<float>(q.sw), lo, hi);
        x_begin = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
        x_end = std::min(width_, static_cast<int>(std::ceil(hi - 0.5f)));
        if (q.inv_dv_dx == 0) {
          same_ub_ = ub, same_ok_ = u_ok && x_begin < x_end, same_begin_ = x_begin, same_end_ = x_end;
          same_u_ = static_cast<int32_t>((ub + q.du_dx * (x_begin + 0.5f)) * 65536.0f);
        }
        if (!u_ok) continue;
        if (!Solve(vb, q.inv_dv_dx, 0, static_cast<float>(q.sh), lo, hi)) continue;
        x_begin = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
        x_end = std::min(width_, static_cast<int>(std::ceil(hi - 0.5f)));
        if (x_begin >= x_end) continue;
      }
      // Texel coordinates in 16.16 fixed point, stepped along the row.
      const float xc = x_begin + 0.5f;
      row = row_;
      row.u = q.inv_dv_dx == 0 ? same_u_ : static_cast<int32_t>((ub + q.du_dx * xc) * 65536.0f);
      row.v = static_cast<int32_t>((vb + q.dv_dx * xc) * 65536.0f);
      row.out = reinterpret_cast<uint32_t*>(rows_ + static_cast<size_t>(y) * pitch_) + x_begin;
      row.end = row.out + (x_end - x_begin);
      return true;
    }
    return false;
  }

 private:
  const Quad q_;  // a copy, so that the pixel stores cannot make the compiler reload the quad
  const int width_, pitch_;
  uint8_t* const rows_;
  int y_;
  const int last_;
  Row row_{};
  // Of the last row worked out in full, when v does not change along rows: its u (NaN before
  // any), whether it has pixels, which, and its u in fixed point at the first.
  float same_ub_ = NAN;
  bool same_ok_ = false;
  int same_begin_ = 0, same_end_ = 0;
  int32_t same_u_ = 0;
};

template <Tinting kTint, bool kStraight, class Quad>
void QuadRowsNarrow(const Quad& q, const SDL_Surface* target, int y_begin, int y_end) {
  QuadRowWalk<Quad> walk(q, target, y_begin, y_end);
  for (Row row; walk.Next(row);) DrawRowNarrow<kTint, kStraight>(row);
}

#if defined(EMBERFALL_WIDE_ROWS)
template <Tinting kTint, bool kStraight, class Quad>
__attribute__((target("avx2"))) void QuadRowsWide(const Quad& q, const SDL_Surface* target, int y_begin,
                                                  int y_end) {
  QuadRowWalk<Quad> walk(q, target, y_begin, y_end);
  const WideQuad k = MakeWideQuad(walk.shared());
  for (Row row; walk.Next(row);) DrawRowWide<kTint, kStraight>(row, k);
}

template <Tinting kTint, bool kStraight>
[[gnu::noinline]] EMBERFALL_AVX512 void DrawRowsWidest(const Row* rows, int count) {
  const WidestQuad k = MakeWidestQuad(rows[0]);
  for (int i = 0; i < count; ++i) DrawRowWidest<kTint, kStraight>(rows[i], k);
}

/// The rows are found here, outside the AVX-512 code: compiled for AVX-512, which brings fused
/// multiply-adds, their float sums would round otherwise and the rows land elsewhere.
template <Tinting kTint, bool kStraight, class Quad>
void QuadRowsWidest(const Quad& q, const SDL_Surface* target, int y_begin, int y_end) {
  QuadRowWalk<Quad> walk(q, target, y_begin, y_end);
  constexpr int kRows = 8;
  Row rows[kRows];
  int count = 0;
  for (Row row; walk.Next(row);) {
    rows[count++] = row;
    if (count == kRows) DrawRowsWidest<kTint, kStraight>(rows, count), count = 0;
  }
  if (count > 0) DrawRowsWidest<kTint, kStraight>(rows, count);
}
#pragma GCC diagnostic pop
#endif

/// The rows of quad `q` in [y_begin, y_end) of `target`, `pixels` (4, 8 or 16) at a time; the
/// rows' tinting and whether they follow texture rows (no turn) chosen once for all of them.
template <Tinting kTint, bool kStraight, class Quad>
void QuadRowsAs(int pixels, const Quad& q, const SDL_Surface* target, int y_begin, int y_end) {
#if defined(EMBERFALL_WIDE_ROWS)
  if (pixels == 16) return QuadRowsWidest<kTint, kStraight>(q, target, y_begin, y_end);
  if (pixels == 8) return QuadRowsWide<kTint, kStraight>(q, target, y_begin, y_end);
#endif
  QuadRowsNarrow<kTint, kStraight>(q, target, y_begin, y_end);
}

template <class Quad>
void QuadRows(int pixels, const Quad& q, const SDL_Surface* target, int y_begin, int y_end) {
  const bool straight = static_cast<int32_t>(q.dv_dx * 65536.0f) == 0;
  if (q.tint == 0xFFFFFFFFu)
    straight ? QuadRowsAs<Tinting::kNone, true>(pixels, q, target, y_begin, y_end)
             : QuadRowsAs<Tinting::kNone, false>(pixels, q, target, y_begin, y_end);
  else if ((q.tint & 0xFFFFFFu) == 0xFFFFFFu)
    straight ? QuadRowsAs<Tinting::kAlpha, true>(pixels, q, target, y_begin, y_end)
             : QuadRowsAs<Tinting::kAlpha, false>(pixels, q, target, y_begin, y_end);
  else
    straight ? QuadRowsAs<Tinting::kFull, true>(pixels, q, target, y_begin, y_end)
             : QuadRowsAs<Tinting::kFull, false>(pixels, q, target, y_begin, y_end);
}

}  // namespace

void SoftRaster::UseWideRows(bool on) { UseRowPixels(on ? 16 : 4); }

void SoftRaster::UseRowPixels(int pixels) {
#if defined(EMBERFALL_WIDE_ROWS)
  g_row_pixels = std::min(pixels >= 16 ? 16 : pixels >= 8 ? 8 : 4, WidestRows());
#else
  (void)pixels;
#endif
}

int SoftRaster::row_pixels() {
#if defined(EMBERFALL_WIDE_ROWS)
  return g_row_pixels;
#else
  return 4;
#endif
}

unsigned SoftRaster::DefaultThreads() {
  unsigned cpus = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::clamp(cpus, 1u, max_threads());
}

namespace {
std::atomic<unsigned> g_max_threads{SoftRaster::kMaxThreads};
}  // namespace

unsigned SoftRaster::max_threads() { return g_max_threads.load(std::memory_order_relaxed); }
void SoftRaster::set_max_threads(unsigned cap) { g_max_threads = std::max(cap, 1u); }

SoftRaster::SoftRaster(unsigned threads) {
  if (threads == 0) threads = DefaultThreads();
  // One thread draws on the caller's; with more, all but one are workers, which draw while the
  // caller queues, and the caller joins them whenever it waits for them.
  batch_limit_ = kFirstBatchOps;
  for (unsigned i = 1; i < threads; ++i)
    workers_.emplace_back([this, i, threads] { WorkerLoop(i, threads); });
}

SoftRaster::~SoftRaster() {
  Wait();
  DropTinted(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  WakeWorkers();
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void SoftRaster::set_target(SDL_Surface* target) {
  if (target != target_) Flush();
  target_ = target;
}

void SoftRaster::QueueTexture(const SDL_Surface* texture, const SDL_Rect& src, const SDL_FRect& dst,
                              float angle, bool flip_x, bool flip_y, Color tint) {
  if (!target_ || !texture || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
  Quad q;
  q.pixels = static_cast<const uint32_t*>(texture->pixels);
  q.pitch = texture->pitch / 4;
  q.sx = std::clamp(src.x, 0, texture->w - 1);
  q.sy = std::clamp(src.y, 0, texture->h - 1);
  q.sw = std::min(src.w, texture->w - q.sx);
  q.sh = std::min(src.h, texture->h - q.sy);
  // The quad turns clockwise by `a` in the y-down target; a target point maps back through the
  // opposite turn into the rectangle's own frame, then into texels.
  // Unturned (most copies): cos 0 and sin of +-0 exactly, without the calls.
  const float a = -angle * kDegToRad, c = a == 0 ? 1.0f : std::cos(a), s = a == 0 ? a : std::sin(a);
  const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
  const float su = q.sw / dst.w, sv = q.sh / dst.h;
  // local x' = c*(x-cx) + s*(y-cy), y' = -s*(x-cx) + c*(y-cy)
  q.du_dx = c * su, q.du_dy = s * su;
  q.dv_dx = -s * sv, q.dv_dy = c * sv;
  q.u0 = (-(c * cx + s * cy) + dst.w * 0.5f) * su;
  q.v0 = (-(-s * cx + c * cy) + dst.h * 0.5f) * sv;
  if (flip_x) q.du_dx = -q.du_dx, q.du_dy = -q.du_dy, q.u0 = q.sw - q.u0;
  if (flip_y) q.dv_dx = -q.dv_dx, q.dv_dy = -q.dv_dy, q.v0 = q.sh - q.v0;
  q.inv_du_dx = std::abs(q.du_dx) < 1e-6f ? 0 : 1 / q.du_dx;
  q.inv_dv_dx = std::abs(q.dv_dx) < 1e-6f ? 0 : 1 / q.dv_dx;
  const float hx = 0.5f * (std::abs(c) * dst.w + std::abs(s) * dst.h);
  const float hy = 0.5f * (std::abs(s) * dst.w + std::abs(c) * dst.h);
  q.x0 = cx - hx, q.x1 = cx + hx, q.y0 = cy - hy, q.y1 = cy + hy;
  if (q.x1 <= 0 || q.y1 <= 0 || q.x0 >= target_->w || q.y0 >= target_->h) return;
  q.tint = (Byte(tint.a) << 24) | (Byte(tint.r) << 16) | (Byte(tint.g) << 8) | Byte(tint.b);
  if ((q.tint >> 24) == 0) return;
  if (q.tint != 0xFFFFFFFFu)
    if (const Tinted* copy = TintedCopy(texture, q.tint)) {
      q.pixels = copy->pixels.data();
      q.pitch = texture->w;
      q.tint = 0xFFFFFFFFu;
    }
  Batch& batch = batches_[filling_];
  batch.ops.push_back({true, static_cast<uint32_t>(batch.quads.size())});
  batch.quads.push_back(q);
  Queued(batch);
}

void SoftRaster::UseTintedCopies(bool on) { g_tinted_copies = on; }

void SoftRaster::UseTriangleRowRanges(bool on) { g_triangle_ranges = on; }

size_t SoftRaster::tinted_bytes() { return g_tinted_bytes.load(std::memory_order_relaxed); }

size_t SoftRaster::TintKeyHash::operator()(const TintKey& k) const {
  const uint64_t x = reinterpret_cast<uintptr_t>(k.texture) ^ (static_cast<uint64_t>(k.tint) << 32 | k.tint);
  return static_cast<size_t>((x * 0x9E3779B97F4A7C15ull) >> 17);
}

const SoftRaster::Tinted* SoftRaster::TintedCopy(const SDL_Surface* texture, uint32_t tint) {
  if (!g_tinted_copies.load(std::memory_order_relaxed)) return nullptr;
  const TintKey key{texture, tint};
  Tinted* e = last_tinted_;
  if (!e || !(key == last_key_)) {
    auto it = tinted_.find(key);
    if (it == tinted_.end()) {
      if (tinted_.size() >= kTintEntries) return nullptr;
      it = tinted_.emplace(key, Tinted{}).first;
      // Held, so that no other texture takes its address while the entry lives.
      it->second.texture = const_cast<SDL_Surface*>(texture);
      ++it->second.texture->refcount;
    }
    e = &it->second;
    last_key_ = key, last_tinted_ = e;
  }
  if (e->frame != frame_) {
    e->frames = e->frame + 1 == frame_ ? e->frames + 1 : 1;
    e->frame = frame_;
    e->uses = 0;
  }
  ++e->uses;
  if (!e->pixels.empty()) return e;
  if (e->uses < kTintUses && e->frames < kTintFrames) return nullptr;
  const size_t texels = static_cast<size_t>(texture->w) * texture->h, bytes = texels * sizeof(uint32_t);
  if (texels == 0 || texels > kTintTexels || tinted_bytes_ + bytes > kTintBytes) return nullptr;
  // The sums of a tinted draw per texel: alpha a * tint_a, colours c * tint_c, each / 255.
  e->pixels.resize(texels);
  const int pitch = texture->pitch / 4;
  for (int y = 0; y < texture->h; ++y)
    TintRow(static_cast<const uint32_t*>(texture->pixels) + static_cast<size_t>(y) * pitch,
            e->pixels.data() + static_cast<size_t>(y) * texture->w, texture->w, tint);
  tinted_bytes_ += bytes;
  g_tinted_bytes += bytes;
  return e;
}

void SoftRaster::DropTinted(bool all) {
  for (auto it = tinted_.begin(); it != tinted_.end();) {
    if (!all && it->second.frame == frame_) {
      ++it;
      continue;
    }
    const size_t bytes = it->second.pixels.size() * sizeof(uint32_t);
    tinted_bytes_ -= bytes;
    g_tinted_bytes -= bytes;
    SDL_FreeSurface(it->second.texture);
    it = tinted_.erase(it);
  }
  last_tinted_ = nullptr;
}

void SoftRaster::EndFrame() {
  // Nothing queued can draw from a copy unused this frame once all is drawn.
  if (empty()) DropTinted(false);
  ++frame_;
}

void SoftRaster::QueueTriangle(const Corner& a, const Corner& b, const Corner& c) {
  if (!target_) return;
  Batch& batch = batches_[filling_];
  batch.ops.push_back({false, static_cast<uint32_t>(batch.triangles.size())});
  batch.triangles.push_back({{a, b, c}});
  Queued(batch);
}

void SoftRaster::Queued(const Batch& batch) {
  const size_t ops = batch.ops.size();
  if (ops >= batch_limit_) {
    Kick();
    return;
  }
  // The workers may draw faster than this thread queues (a stretch of cheap draws, or draws
  // that cost this thread much to set up): once all they were given is drawn, what is queued
  // goes to them at once rather than when the batch is full.
  if (ops % kEarlyOps == 0 && handed_out_drawn()) Kick();
}

bool SoftRaster::handed_out_drawn() const {
  // strips_left of the batch handed out last is 0 once every strip has drawn it, and all the
  // batches before it. Only a hint: Kick and Retire do not rely on it.
  return !workers_.empty() && handed_ > retired_ &&
         batches_[(handed_ - 1) % kRing].strips_left.load(std::memory_order_relaxed) == 0;
}

bool SoftRaster::empty() const {
  const Batch& batch = batches_[filling_];
  return batch.ops.empty() && !batch.fill && retired_ == handed_;
}

void SoftRaster::QueueFill(uint8_t r, uint8_t g, uint8_t b) {
  if (!target_) return;
  Kick();  // what was queued before goes first
  Batch& batch = batches_[filling_];
  batch.fill = true;
  batch.fill_pixel = SDL_MapRGBA(target_->format, r, g, b, 255);
  Kick();
}

void SoftRaster::Flush() {
  Kick();
  Wait();
}

void SoftRaster::Layout(int height) {
  const int strips = (height + kStripRows - 1) / kStripRows;
  if (!workers_.empty()) {
    // The workers read the strips whenever they look for work: all of them asleep first.
    std::unique_lock<std::mutex> lock(mutex_);
    paused_ = true;
    done_.wait(lock, [&] { return sleeping_.load() == workers_.size(); });
  }
  strips_ = std::make_unique<Strip[]>(static_cast<size_t>(strips));
  for (int s = 0; s < strips; ++s) strips_[s].drawn.store(handed_, std::memory_order_relaxed);
  strip_count_ = strips, height_ = height;
  for (Batch& batch : batches_) batch.bins.resize(strips);
  if (!workers_.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      paused_ = false;
    }
    ++signal_;
    start_.notify_all();
  }
}

void SoftRaster::Kick() {
  Batch& batch = batches_[filling_];
  if ((batch.ops.empty() && !batch.fill) || !target_) {
    batch.Clear();
    return;
  }
  if (target_->h != height_) {
    Wait();
    Layout(target_->h);
  }
  // Each strip of rows gets the draws that reach into it, in queue order.
  const int strips = strip_count_;
  for (uint32_t i = 0; i < batch.ops.size(); ++i) {
    float y0, y1;
    if (batch.ops[i].quad) {
      y0 = batch.quads[batch.ops[i].index].y0, y1 = batch.quads[batch.ops[i].index].y1;
    } else {
      const Corner* c = batch.triangles[batch.ops[i].index].c;
      y0 = std::min({c[0].at.y, c[1].at.y, c[2].at.y}), y1 = std::max({c[0].at.y, c[1].at.y, c[2].at.y});
    }
    const int first = std::max(0, static_cast<int>(std::floor(y0)) / kStripRows);
    const int last = std::min(strips - 1, static_cast<int>(std::ceil(y1)) / kStripRows);
    for (int s = first; s <= last; ++s) batch.bins[s].push_back(i);
  }
  if (workers_.empty()) {
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < strips; ++s) RasterStrip(batch, s);
    batch.Clear();
    raster_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    batch_limit_ = kBatchOps;
    return;
  }
  // The workers draw this batch while the caller queues into the next place of the ring, once
  // the batch that had it is drawn.
  batch.strips_left.store(strips, std::memory_order_relaxed);
  published_.store(++handed_, std::memory_order_release);
  WakeWorkers();
  filling_ = static_cast<int>(handed_ % kRing);
  batch_limit_ = kBatchOps;
  if (handed_ - retired_ == kRing) {
    const auto start = std::chrono::steady_clock::now();
    Retire(handed_ - kRing + 1);
    raster_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void SoftRaster::WakeWorkers() {
  // A worker about to sleep counts itself in sleeping_ before it looks at signal_ again, both
  // under the mutex: it either sees the bump or is counted here (seq_cst on both sides).
  ++signal_;
  if (sleeping_.load() == 0) return;
  { std::lock_guard<std::mutex> lock(mutex_); }
  start_.notify_all();
}

void SoftRaster::Wait() {
  if (retired_ == handed_) return;
  const auto start = std::chrono::steady_clock::now();
  Retire(handed_);
  raster_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SoftRaster::Retire(uint64_t count) {
  while (retired_ < count) {
    Batch& batch = batches_[retired_ % kRing];
    if (batch.strips_left.load(std::memory_order_acquire) != 0) {
      if (RasterPending(0)) continue;
      // Every strip left is being drawn: a moment's spin, then sleep until it is done.
      for (int i = 0; i < kSpins && batch.strips_left.load(std::memory_order_acquire) != 0; ++i) Pause();
      if (batch.strips_left.load(std::memory_order_acquire) != 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        caller_waits_.store(true);
        done_.wait(lock, [&] { return batch.strips_left.load() == 0; });
        caller_waits_.store(false);
      }
    }
    batch.Clear();
    ++retired_;
  }
  if (retired_ == handed_) batch_limit_ = kFirstBatchOps;  // the workers are free: hand out soon
}

void SoftRaster::Batch::Clear() {
  quads.clear(), triangles.clear(), ops.clear();
  for (auto& bin : bins) bin.clear();
  fill = false;
}

bool SoftRaster::RasterPending(int first) {
  const uint64_t published = published_.load(std::memory_order_acquire);
  const int strips = strip_count_;
  bool drew = false;
  for (int k = 0; k < strips; ++k) {
    const int s = first + k < strips ? first + k : first + k - strips;
    Strip& strip = strips_[s];
    if (strip.drawn.load(std::memory_order_relaxed) >= published ||
        strip.busy.load(std::memory_order_relaxed) || strip.busy.exchange(true, std::memory_order_acquire))
      continue;
    // Held: this thread alone draws the strip, batch after batch in order, and the pixels the
    // last holder drew are seen (the exchange above pairs with the release below).
    for (uint64_t b;
         (b = strip.drawn.load(std::memory_order_relaxed)) < published_.load(std::memory_order_acquire);) {
      Batch& batch = batches_[b % kRing];
      RasterStrip(batch, s);
      strip.drawn.store(b + 1, std::memory_order_relaxed);
      // The last strip of a batch: the caller may be waiting for its place in the ring.
      if (batch.strips_left.fetch_sub(1) == 1 && caller_waits_.load()) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        done_.notify_one();
      }
    }
    strip.busy.store(false, std::memory_order_release);
    drew = true;
  }
  return drew;
}

void SoftRaster::WorkerLoop(unsigned index, unsigned threads) {
  uint64_t work_seen = 0;
  for (;;) {
    const uint64_t signal = signal_.load();
    // Work started by the caller first: it waits for that, not for the strips.
    if (work_generation_.load(std::memory_order_acquire) != work_seen) {
      work_seen = work_generation_.load(std::memory_order_relaxed);
      RunWork();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
      continue;
    }
    // Each worker starts looking in its own part of the target, which it then tends to keep.
    if (RasterPending(static_cast<int>(strip_count_ * static_cast<int64_t>(index) / threads))) continue;
    // Nothing to do: spin a moment for the next batch (sleeping and waking costs more), then
    // sleep until there is something new.
    bool fresh = false;
    for (int i = 0; i < kSpins && !fresh; ++i) {
      Pause();
      fresh = signal_.load(std::memory_order_relaxed) != signal;
    }
    if (fresh) continue;
    std::unique_lock<std::mutex> lock(mutex_);
    ++sleeping_;
    if (paused_) done_.notify_one();
    start_.wait(lock, [&] { return stopping_ || (!paused_ && signal_.load() != signal); });
    --sleeping_;
    if (stopping_) return;
  }
}

void SoftRaster::ParallelFor(size_t count, const std::function<void(size_t, size_t)>& work) {
  if (count == 0) return;
  Flush();
  StartParallel(count, work);
  FinishParallel();
}

void SoftRaster::StartParallel(size_t count, const std::function<void(size_t, size_t)>& work) {
  work_ = &work;
  work_count_ = count;
  work_chunks_ = (count + kWorkChunk - 1) / kWorkChunk;
  chunks_ready_ = 0;
  next_chunk_.store(0, std::memory_order_relaxed);
  if (workers_.empty() || count == 0) return;  // the caller does it all as it awaits it
  if (work_chunks_ > chunk_room_) {
    chunk_room_ = std::max(work_chunks_, 2 * chunk_room_);
    chunk_done_ = std::make_unique<std::atomic<bool>[]>(chunk_room_);
  }
  for (size_t c = 0; c < work_chunks_; ++c) chunk_done_[c].store(false, std::memory_order_relaxed);
  {
    // The generation's release hands the work and the cleared marks to the workers.
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = static_cast<unsigned>(workers_.size());
    work_generation_.fetch_add(1, std::memory_order_release);
  }
  WakeWorkers();
}

size_t SoftRaster::AwaitParallel(size_t end) {
  end = std::min(end, work_count_);
  if (workers_.empty()) {
    // Alone: the chunks in order, as they are asked for.
    for (; chunks_ready_ * kWorkChunk < end; ++chunks_ready_)
      (*work_)(chunks_ready_ * kWorkChunk, std::min(work_count_, (chunks_ready_ + 1) * kWorkChunk));
    return std::min(work_count_, chunks_ready_ * kWorkChunk);
  }
  while (chunks_ready_ * kWorkChunk < end) {
    if (chunk_done_[chunks_ready_].load(std::memory_order_acquire)) {
      ++chunks_ready_;
      continue;
    }
    // Taken by a worker and not done yet: meanwhile the next chunk nobody has taken, if any.
    const size_t c = next_chunk_.fetch_add(1, std::memory_order_relaxed);
    if (c < work_chunks_)
      RunChunk(c);
    else
      Pause();
  }
  return std::min(work_count_, chunks_ready_ * kWorkChunk);
}

void SoftRaster::FinishParallel() {
  if (!work_) return;
  AwaitParallel(work_count_);
  if (!workers_.empty() && work_count_ > 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
  }
  work_ = nullptr;
}

void SoftRaster::RunChunk(size_t c) {
  (*work_)(c * kWorkChunk, std::min(work_count_, (c + 1) * kWorkChunk));
  chunk_done_[c].store(true, std::memory_order_release);
}

void SoftRaster::RunWork() {
  for (size_t c; (c = next_chunk_.fetch_add(1, std::memory_order_relaxed)) < work_chunks_;) RunChunk(c);
}

void SoftRaster::RasterStrip(const Batch& batch, int strip) {
  const int y_begin = strip * kStripRows, y_end = std::min(height_, y_begin + kStripRows);
  if (batch.fill)
    for (int y = y_begin; y < y_end; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                              static_cast<size_t>(y) * target_->pitch);
      std::fill(row, row + target_->w, batch.fill_pixel);
    }
  for (uint32_t i : batch.bins[strip]) {
    const Op& op = batch.ops[i];
    if (op.quad)
      DrawQuad(batch.quads[op.index], y_begin, y_end);
    else
      DrawTriangle(batch.triangles[op.index], y_begin, y_end);
  }
}

void SoftRaster::DrawQuad(const Quad& q, int y_begin, int y_end) const {
#if defined(EMBERFALL_WIDE_ROWS)
  QuadRows(g_row_pixels, q, target_, y_begin, y_end);
#else
  QuadRows(4, q, target_, y_begin, y_end);
#endif
}

void SoftRaster::DrawTriangle(const Triangle& t, int y_begin, int y_end) const {
  const Vec2 p0 = t.c[0].at, p1 = t.c[1].at, p2 = t.c[2].at;
  const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  if (std::abs(area) < 1e-6f) return;
  const int W = target_->w;
  const int x_begin = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x_end = std::min(W, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int first = std::max(y_begin, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int last = std::min(y_end, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  auto* rows = static_cast<uint8_t*>(target_->pixels);
  const float inv = 1 / area;
  // Each row is drawn only where its pixels can be inside: the weights worked out exactly (in
  // double, linear in x) must be above minus a bound on the rounding of the float weights per
  // pixel (a few units in the last place of the products they are made of).
  const double bw = std::max({p0.x, p1.x, p2.x}) - std::min({p0.x, p1.x, p2.x}) + 2.0;
  const double bh = std::max({p0.y, p1.y, p2.y}) - std::min({p0.y, p1.y, p2.y}) + 2.0;
  const double inv_d = inv, slack = 64.0 / (1 << 24) * (bw * bh * std::abs(inv_d) + 1);
  const double s0 = (static_cast<double>(p1.y) - p2.y) * inv_d,
               s1 = (static_cast<double>(p2.y) - p0.y) * inv_d;
  const double slopes[3] = {s0, s1, -s0 - s1}, slacks[3] = {slack, slack, 3 * slack};
  const bool ranges = g_triangle_ranges.load(std::memory_order_relaxed);
  for (int y = first; y < last; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(y) * target_->pitch);
    const float yc = y + 0.5f;
    // Weights at x = 0 (a pixel's centre is at x + 0.5).
    const double c0 =
        (p1.x * (p2.y - static_cast<double>(yc)) - (p1.y - static_cast<double>(yc)) * p2.x) * inv_d;
    const double c1 =
        (p2.x * (p0.y - static_cast<double>(yc)) - (p2.y - static_cast<double>(yc)) * p0.x) * inv_d;
    const double at0[3] = {c0, c1, 1 - c0 - c1};
    double lo = x_begin, hi = x_end;
    for (int k = 0; k < 3 && ranges; ++k) {
      if (slopes[k] == 0) {
        if (at0[k] < -slacks[k]) hi = lo;
        continue;
      }
      const double cross = (-slacks[k] - at0[k]) / slopes[k] - 0.5;  // the pixel where it is -slack
      if (slopes[k] > 0)
        lo = std::max(lo, std::floor(cross) - 1);
      else
        hi = std::min(hi, std::ceil(cross) + 2);
    }
    if (!(lo < hi)) continue;  // (a NaN along the way narrows nothing)
    const int row_begin = static_cast<int>(std::max<double>(lo, x_begin)),
              row_end = static_cast<int>(std::min<double>(hi, x_end));
    for (int x = row_begin; x < row_end; ++x) {
      const float xc = x + 0.5f;
      // Barycentric weights, each the share of the sub-triangle opposite its corner.
      const float w0 = ((p1.x - xc) * (p2.y - yc) - (p1.y - yc) * (p2.x - xc)) * inv;
      const float w1 = ((p2.x - xc) * (p0.y - yc) - (p2.y - yc) * (p0.x - xc)) * inv;
      const float w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const Color &c0 = t.c[0].color, &c1 = t.c[1].color, &c2 = t.c[2].color;
      const uint32_t a = Byte(c0.a * w0 + c1.a * w1 + c2.a * w2);
      if (a == 0) continue;
      out[x] =
          BlendOver(out[x],
                    Pack(Byte(c0.r * w0 + c1.r * w1 + c2.r * w2), Byte(c0.g * w0 + c1.g * w1 + c2.g * w2),
                         Byte(c0.b * w0 + c1.b * w1 + c2.b * w2)),
                    a);
    }
  }
}

}  // namespace emberfall
