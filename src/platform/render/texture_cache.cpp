#include "platform/render/texture_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/log.h"
#include "platform/render/sprite_library.h"

namespace emberfall {
namespace {

constexpr const char* kFontFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
constexpr int kMaxPixels = 4096;
constexpr float kMaxStretch = 4;  // beyond this a stretched sprite is rasterised smaller than its long side
constexpr float kStretched = 0.02f;   // boxes further than this out of the SVG's proportions are stretched
constexpr float kStepsPerOctave = 8;  // raster sizes of stretched sprites
constexpr long kKeepFrames = 600;     // unused this long: freed
constexpr long kSweepEvery = 60;
// Threads that rasterise what a frame needs now, and those that rasterise in the background
// what is needed later (taken in kSoonFrames after they start, half a second).
constexpr unsigned kNowThreads = 8, kSoonThreads = 3;
constexpr long kSoonFrames = 30;
constexpr int kGlyphsPerFrame = 24;   // glyphs rendered ahead each frame (about 0.5 ms)
constexpr int kMeasuresPerFrame = 6;  // number glyphs and pairs measured ahead each frame
// Fonts kept open at once, each at one size; the one used longest ago is closed for another.
constexpr size_t kMaxOpenFonts = 16;

uint64_t GlyphKey(bool bold, int pixel_size, Uint32 codepoint) {
  return (static_cast<uint64_t>(bold) << 63) | (static_cast<uint64_t>(pixel_size) << 32) | codepoint;
}

/// A number glyph alone (`second` 0) or followed by another, as measured by MeasureAhead.
uint64_t PairKey(bool bold, int pixel_size, char first, char second) {
  return GlyphKey(
      bold, pixel_size,
      static_cast<Uint32>(static_cast<unsigned char>(first)) << 8 | static_cast<unsigned char>(second));
}

bool IsNumberGlyph(Uint32 codepoint) {
  return codepoint != 0 && codepoint < 128 && std::strchr(kNumberGlyphs, static_cast<int>(codepoint));
}

/// Every pixel white, the coverage in alpha alone.
bool IsWhite(const SDL_Surface* argb) {
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return false;
  }
  return true;
}

/// Lays `src` over `dst`, `width` pixels, keeping the greater coverage of each.
void MaxCoverage(Uint32* dst, const Uint32* src, int width, bool white) {
  int x = 0;
#if defined(__SSE2__)
  // White on white: the greater of each byte is the greater coverage, four pixels at a time.
  if (white)
    for (; x + 4 <= width; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_max_epu8(d, s));
    }
#else
  (void)white;
#endif
  for (; x < width; ++x)
    if ((src[x] >> 24) > (dst[x] >> 24)) dst[x] = src[x];
}

uint64_t NextEpoch() {
  static uint64_t epoch = 0;
  return ++epoch;
}

std::string Key(const std::string& text, int a, int b, int c, int d, bool is_text) {
  std::string key = text;
  key += is_text ? '\1' : '\2';
  for (int v : {a, b, c, d}) key += std::to_string(v) + ',';
  return key;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool keep_pixels)
    : renderer_(renderer), keep_pixels_(keep_pixels), id_(NextEpoch()), epoch_(NextEpoch()) {}

TextureCache::~TextureCache() {
  for (Entry* e : staged_) SDL_FreeSurface(e->staged);
  for (auto& [key, g] : glyphs_) SDL_FreeSurface(g.argb);
  for (auto& [key, e] : entries_) Destroy(e->texture.texture);
  for (SDL_Texture* t : {dot_.texture, white_.texture}) Destroy(t);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
  for (void* data : font_data_) SDL_free(data);
  if (ttf_ready_) TTF_Quit();
}

TextureCache::Texture TextureCache::Sprite(const std::string& name, int width, int height, Memo* memo) {
  width = std::clamp(width, 1, kMaxPixels);
  height = std::clamp(height, 1, kMaxPixels);
  if (memo && memo->epoch == epoch_ && memo->entry && memo->asked_width == width &&
      memo->asked_height == height) {
    auto* e = static_cast<Entry*>(const_cast<void*>(memo->entry));
    if (e->text == name) {
      e->last_used = frame_;
      return Use(*e);
    }
  }
  // Keyed by the raster rather than the box: a missing sprite is remembered by its box.
  int raster_width = width, raster_height = height, missing = 1;
  if (const SpriteSource* src = SpriteLibrary::Get().Find(name)) {
    RasterSize(src->svg_size, width, height, &raster_width, &raster_height);
    missing = 0;
  }
  const Texture texture = Lookup(name, raster_width, raster_height, missing, 0, false, memo);
  if (memo) memo->asked_width = width, memo->asked_height = height;
  return texture;
}

void TextureCache::RasterSize(Vec2 svg_size, int width, int height, int* raster_width, int* raster_height) {
  // Cover the requested box with the SVG's own proportions (the rasteriser keeps them). A
  // sprite stretched far out of them (a border drawn 122 x 1) would need a huge square raster
  // to cover its long side: it gets the mean of the two scales, stretched both ways.
  const float sx = width / svg_size.x, sy = height / svg_size.y;
  float scale = std::max(sx, sy) > kMaxStretch * std::min(sx, sy) ? std::sqrt(sx * sy) : std::max(sx, sy);
  // A box out of the SVG's proportions is stretched by the copy anyway; its raster comes in
  // steps of 2^(1/8) (the copy shrinks it by 9 % at most), so that a box that changes every
  // frame (a draining bar's fill) takes a few rasters rather than one per width.
  if (std::abs(sx - sy) > kStretched * std::max(sx, sy))
    scale = std::exp2(std::ceil(std::log2(scale) * kStepsPerOctave - 1e-3f) / kStepsPerOctave);
  *raster_width = std::clamp(static_cast<int>(std::lround(svg_size.x * scale)), 1, kMaxPixels);
  *raster_height = std::clamp(static_cast<int>(std::lround(svg_size.y * scale)), 1, kMaxPixels);
}

void TextureCache::PrepareSprite(const std::string& name, int width, int height, bool soon) {
  width = std::clamp(width, 1, kMaxPixels);
  height = std::clamp(height, 1, kMaxPixels);
  const SpriteSource* src = SpriteLibrary::Get().Find(name);
  if (!src) return;  // reported by the library; a draw remembers it as missing
  int raster_width = 0, raster_height = 0;
  RasterSize(src->svg_size, width, height, &raster_width, &raster_height);
  std::string key = Key(name, raster_width, raster_height, 0, 0, false);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second->pinned = true;
    return;
  }
  // Asked for already: kept where it is, unless it is needed now and has not started.
  if (auto asked = asked_.find(key); asked != asked_.end()) {
    if (soon || asked->second != Asked::Soon) return;
    std::erase_if(soon_, [&key](const Pending& p) { return p.key == key; });
  }
  asked_[key] = soon ? Asked::Soon : Asked::Now;
  if (soon) {
    soon_.push_back({name, std::move(key), src, raster_width, raster_height});
    return;
  }
  // The batch stays as it is while threads rasterise it.
  (now_.running() ? later_ : now_.items).push_back({name, std::move(key), src, raster_width, raster_height});
}

void TextureCache::Batch::Work() {
  // Rasterising touches nothing shared (SDL keeps its errors per thread).
  for (size_t k; (k = next.fetch_add(1)) < order.size();) {
    Pending& p = items[order[k]];
    p.argb = Rasterise(*p.source, p.width, p.height, &p.error);
  }
}

void TextureCache::Batch::Start(unsigned max_threads) {
  if (running() || items.empty()) return;
  // The largest first, so that the threads finish together rather than one of them starting a
  // big panel last (one raster of a menu panel takes over 10 ms).
  order.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return static_cast<long>(items[a].width) * items[a].height >
           static_cast<long>(items[b].width) * items[b].height;
  });
  next = 0;
  const size_t count = std::min<size_t>((items.size() + 1) / 2,
                                        std::clamp(std::thread::hardware_concurrency(), 1u, max_threads));
  for (size_t i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
}

void TextureCache::Batch::Finish() {
  Work();  // this thread takes its share too, then waits for the others
  for (std::thread& t : threads) t.join();
  threads.clear();
}

TextureCache::Batch::~Batch() {
  for (std::thread& t : threads) t.join();
  for (Pending& p : items) SDL_FreeSurface(p.argb);
}

void TextureCache::StartPrepared() { now_.Start(kNowThreads); }

void TextureCache::Adopt(std::vector<Pending>& made) {
  // Uploaded here in the order asked.
  for (Pending& p : made) {
    asked_.erase(p.key);
    if (auto it = entries_.find(p.key); it != entries_.end()) {  // drawn meanwhile
      it->second->pinned = true;
      SDL_FreeSurface(p.argb);
      continue;
    }
    ++sprite_rasters_;
    auto e = std::make_unique<Entry>();
    e->text = p.name;
    e->a = p.width, e->b = p.height;
    e->pinned = true;
    e->last_used = frame_;
    if (!p.argb) {
      LogError("Sprite: " + p.name + " cannot be rasterised: " + p.error);
    } else if (staged_uploads_) {
      e->texture.width = p.argb->w;
      e->texture.height = p.argb->h;
      e->staged = p.argb;
      staged_.push_back(e.get());
    } else {
      e->texture.width = p.argb->w;
      e->texture.height = p.argb->h;
      e->texture.texture = UploadArgb(p.argb);
      if (!e->texture.texture) e->texture = {};
    }
    entries_.emplace(std::move(p.key), std::move(e));
  }
  made.clear();
}

void TextureCache::MakePrepared() {
  if (!renderer_) return;
  // A frame that makes sprites now (a scene's first) is left alone by the background work:
  // that starts in the next one, so as not to take the threads the frame is drawn with.
  const bool busy = !now_.items.empty() || !later_.empty() || now_.running();
  if (!busy) RenderQueuedGlyphs();
  // Those for later are taken in at a set frame, not when their threads happen to be done, so
  // that what a frame rasterises never depends on thread timing.
  if (soon_batch_.running() && frame_ >= soon_due_) {
    soon_batch_.Finish();
    Adopt(soon_batch_.items);
  }
  while (!now_.items.empty() || !later_.empty()) {
    if (now_.items.empty()) now_.items.swap(later_);
    if (!now_.running() && now_.items.size() == 1) {
      Pending& p = now_.items[0];  // one sprite: no thread to start
      p.argb = Rasterise(*p.source, p.width, p.height, &p.error);
    } else {
      now_.Start(kNowThreads);
      now_.Finish();
    }
    Adopt(now_.items);
  }
  if (!busy && !soon_batch_.running() && !soon_.empty()) {
    for (const Pending& p : soon_) asked_[p.key] = Asked::Started;
    soon_batch_.items.swap(soon_);
    soon_batch_.Start(kSoonThreads);
    soon_due_ = frame_ + kSoonFrames;
  }
}

void TextureCache::FinishPrepared() {
  MakePrepared();
  if (soon_batch_.running()) {
    soon_batch_.Finish();
    Adopt(soon_batch_.items);
  }
}

const TextureCache::Texture& TextureCache::Use(Entry& e) {
  if (e.staged) {
    e.texture.texture = UploadArgb(e.staged);
    e.staged = nullptr;
    std::erase(staged_, &e);
    if (!e.texture.texture) e.texture = {};
  }
  return e.texture;
}

void TextureCache::UploadStaged(double budget_ms) {
  const Uint64 start = SDL_GetPerformanceCounter();
  const double ticks = budget_ms / 1000.0 * static_cast<double>(SDL_GetPerformanceFrequency());
  while (!staged_.empty() && static_cast<double>(SDL_GetPerformanceCounter() - start) < ticks)
    Use(*staged_.front());
}

SDL_Surface* TextureCache::Rasterise(const SpriteSource& src, int width, int height, std::string* error) {
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(
      SDL_RWFromConstMem(src.svg.data(), static_cast<int>(src.svg.size())), width, height);
  if (!surface) {
    *error = SDL_GetError();
    return nullptr;
  }
  // One pixel format everywhere: the software renderer blends ARGB8888 onto its ARGB8888
  // target on its fast path, and every GPU renderer takes it.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) *error = SDL_GetError();
  return argb;
}

TextureCache::Texture TextureCache::Text(const std::string& text, int pixel_size, bool bold, int wrap_width,
                                         float align_x, Memo* memo) {
  if (text.empty() || pixel_size < 1) return {};
  pixel_size = std::min(pixel_size, 1024);
  const int align = align_x < 0.25f   ? TTF_WRAPPED_ALIGN_LEFT
                    : align_x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                      : TTF_WRAPPED_ALIGN_CENTER;
  return Lookup(text, pixel_size, bold ? 1 : 0, std::max(wrap_width, 0), align, true, memo);
}

TextureCache::Texture TextureCache::Lookup(std::string key_text, int a, int b, int c, int d, bool is_text,
                                           Memo* memo) {
  if (memo && memo->epoch == epoch_ && memo->entry) {
    auto* e = static_cast<Entry*>(const_cast<void*>(memo->entry));
    if (e->a == a && e->b == b && e->c == c && e->d == d && e->text == key_text) {
      e->last_used = frame_;
      return Use(*e);
    }
  }
  std::string key = Key(key_text, a, b, c, d, is_text);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    auto e = std::make_unique<Entry>();
    e->text = std::move(key_text);
    e->a = a, e->b = b, e->c = c, e->d = d;
    e->texture = Make(*e, is_text);
    it = entries_.emplace(std::move(key), std::move(e)).first;
  }
  Entry& e = *it->second;
  e.last_used = frame_;
  if (memo) *memo = {&e, epoch_};
  return Use(e);
}

SDL_Texture* TextureCache::Upload(SDL_Surface* surface) {
  if (!surface) return nullptr;
  // One pixel format everywhere: the software renderer blends ARGB8888 onto its ARGB8888
  // target on its fast path, and every GPU renderer takes it.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return UploadArgb(argb);
}

SDL_Texture* TextureCache::UploadArgb(SDL_Surface* argb) {
  if (!argb) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, argb);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  if (t && keep_pixels_)
    SDL_SetTextureUserData(t, argb);
  else
    SDL_FreeSurface(argb);
  return t;
}

void TextureCache::Destroy(SDL_Texture* texture) {
  if (!texture) return;
  if (auto* pixels = static_cast<SDL_Surface*>(SDL_GetTextureUserData(texture))) SDL_FreeSurface(pixels);
  SDL_DestroyTexture(texture);
}

const SDL_Surface* TextureCache::Pixels(SDL_Texture* texture) {
  return texture ? static_cast<const SDL_Surface*>(SDL_GetTextureUserData(texture)) : nullptr;
}

TextureCache::Texture TextureCache::Make(const Entry& e, bool is_text) {
  SDL_Surface* surface = nullptr;
  bool composed = false;
  if (!is_text) {
    const SpriteSource* src = e.c ? nullptr : SpriteLibrary::Get().Find(e.text);
    if (!src) return {};
    // e.a x e.b is the raster itself (RasterSize).
    std::string error;
    SDL_Surface* argb = Rasterise(*src, e.a, e.b, &error);
    ++sprite_rasters_;
    if (!argb) {
      LogError("Sprite: " + e.text + " cannot be rasterised: " + error);
      return {};
    }
    Texture out{nullptr, argb->w, argb->h};
    out.texture = UploadArgb(argb);
    if (!out.texture) return {};
    return out;
  } else {
    TTF_Font* font = Font(e.b != 0, e.a);
    if (!font) return {};
    // One line: from glyphs rendered once, when that gives the same pixels.
    if (e.text.find('\n') == std::string::npos) surface = Compose(font, e.b != 0, e.a, e.text, e.c, e.d);
    composed = surface != nullptr;
    if (composed) {
      ++composed_texts_;
    } else {
      TTF_SetFontWrappedAlign(font, e.d);
      surface = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), SDL_Color{255, 255, 255, 255},
                                               static_cast<Uint32>(e.c));
    }
    ++text_renders_;
    if (!surface) return {};
  }
  Texture out;
  out.width = surface->w;
  out.height = surface->h;
  // One put together from glyphs is in ARGB8888 already, and goes up as it is.
  out.texture = composed ? UploadArgb(surface) : Upload(surface);
  if (!out.texture) return {};
  return out;
}

namespace {

/// The code points of UTF-8 `text`; false for a malformed one.
bool DecodeUtf8(const std::string& text, std::vector<Uint32>* out) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    Uint32 cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out->push_back(cp);
    i += extra + 1;
  }
  return true;
}

}  // namespace

const TextureCache::Glyph& TextureCache::GlyphOf(TTF_Font* font, bool bold, int pixel_size,
                                                 Uint32 codepoint) {
  auto [it, added] = glyphs_.try_emplace(GlyphKey(bold, pixel_size, codepoint));
  if (!added) return it->second;
  Glyph& g = it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0;
  if (!TTF_GlyphIsProvided32(font, codepoint) ||
      TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &g.advance) != 0)
    return g;
  ++glyph_renders_;
  if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255})) {
    g.argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    g.white = g.argb && IsWhite(g.argb);
  }
  return g;
}

SDL_Surface* TextureCache::Compose(TTF_Font* font, bool bold, int pixel_size, const std::string& text,
                                   int wrap_width, int align) {
  std::vector<Uint32> codepoints;
  if (!DecodeUtf8(text, &codepoints) || codepoints.empty()) return nullptr;
  // Only from glyphs rendered already: a string of letters rendered once (a menu's label) is
  // no faster glyph by glyph.
  std::vector<const Glyph*> glyphs;
  for (Uint32 cp : codepoints) {
    auto it = glyphs_.find(GlyphKey(bold, pixel_size, cp));
    if (cp < 32 || it == glyphs_.end() || !it->second.argb) return nullptr;
    glyphs.push_back(&it->second);
  }
  int width = 0, height = glyphs[0]->argb->h;
  bool white = true;
  for (const Glyph* g : glyphs) {
    width += g->advance;
    white = white && g->white;
  }
  if (!MeasuredAhead(bold, pixel_size, codepoints)) {
    // The rasteriser places each glyph at the sum of the advances before it; with kerning, or
    // where that sum is not its width, it does something else: let it render the string.
    int measured_width = 0;
    ++text_measures_;
    if (TTF_SizeUTF8(font, text.c_str(), &measured_width, &height) != 0 || measured_width != width ||
        height <= 0)
      return nullptr;
    for (size_t i = 0; i < codepoints.size(); ++i) {
      if (glyphs[i]->argb->h != height) return nullptr;
      if (i > 0 && TTF_GetFontKerningSizeGlyphs32(font, codepoints[i - 1], codepoints[i]) != 0)
        return nullptr;
    }
    // A number at this size is likely to change: measure its glyphs ahead for the next ones.
    if (std::any_of(codepoints.begin(), codepoints.end(), [](Uint32 cp) { return cp >= '0' && cp <= '9'; }))
      MeasureAhead(bold, pixel_size);
  }
  if (width <= 0 || (wrap_width > 0 && width > wrap_width)) return nullptr;
  // A wrapped line that is not left-aligned sits in a surface as wide as the wrapping.
  const bool boxed = wrap_width > 0 && align != TTF_WRAPPED_ALIGN_LEFT;
  const int surface_width = boxed ? wrap_width : width;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, surface_width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0x00FFFFFF);
  int pen = !boxed ? 0 : align == TTF_WRAPPED_ALIGN_CENTER ? (wrap_width - width) / 2 : wrap_width - width;
  for (const Glyph* glyph : glyphs) {
    const Glyph& g = *glyph;
    const int w = std::min(g.argb->w, surface_width - pen);
    for (int y = 0; y < height; ++y) {
      const auto* src =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(g.argb->pixels) + y * g.argb->pitch);
      auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch) + pen;
      MaxCoverage(dst, src, w, white);
    }
    pen += g.advance;
  }
  return out;
}

bool TextureCache::MeasuredAhead(bool bold, int pixel_size, const std::vector<Uint32>& codepoints) const {
  auto exact = [&](Uint32 first, Uint32 second) {
    if (!IsNumberGlyph(first) || (second && !IsNumberGlyph(second))) return false;
    auto it = measured_.find(PairKey(bold, pixel_size, static_cast<char>(first), static_cast<char>(second)));
    return it != measured_.end() && it->second;
  };
  // Alone, each glyph lies within its advance (so its own raster starts at its pen); with the
  // next, the shaping moves neither.
  for (size_t i = 0; i < codepoints.size(); ++i)
    if (!exact(codepoints[i], 0) || (i + 1 < codepoints.size() && !exact(codepoints[i], codepoints[i + 1])))
      return false;
  return true;
}

void TextureCache::MeasureAhead(bool bold, int pixel_size) {
  if (!measured_sizes_.insert(GlyphKey(bold, pixel_size, 0)).second) return;
  for (const char* a = kNumberGlyphs; *a; ++a) {
    measure_queue_.push_back(PairKey(bold, pixel_size, *a, 0));
    for (const char* b = kNumberGlyphs; *b; ++b) measure_queue_.push_back(PairKey(bold, pixel_size, *a, *b));
  }
}

void TextureCache::MeasureQueued() {
  for (int n = 0; n < kMeasuresPerFrame && !measure_queue_.empty(); ++n) {
    const uint64_t key = measure_queue_.front();
    measure_queue_.pop_front();
    bool bold = false;
    int size = 0;
    TTF_Font* font = FontOf(key, &bold, &size);
    if (!font) return;
    const char text[3] = {static_cast<char>((key >> 8) & 0x7F), static_cast<char>(key & 0x7F), 0};
    // Exact when the string the font measures is as wide as the glyphs' advances and as tall as
    // each glyph: then no glyph reaches past its neighbours or is moved by the shaping.
    const Glyph* glyphs[2] = {nullptr, nullptr};
    bool exact = true;
    int advances = 0;
    for (int i = 0; i < 2 && text[i] && exact; ++i) {
      auto it = glyphs_.find(GlyphKey(bold, size, static_cast<unsigned char>(text[i])));
      exact = it != glyphs_.end() && it->second.argb;
      if (exact) advances += (glyphs[i] = &it->second)->advance;
    }
    int width = 0, height = 0;
    exact = exact && TTF_SizeUTF8(font, text, &width, &height) == 0 && width == advances &&
            glyphs[0]->argb->h == height &&
            (!glyphs[1] || (glyphs[1]->argb->h == height &&
                            TTF_GetFontKerningSizeGlyphs32(font, static_cast<unsigned char>(text[0]),
                                                           static_cast<unsigned char>(text[1])) == 0));
    measured_[key] = exact;
  }
}

void TextureCache::PrepareGlyphs(const std::string& chars, int pixel_size, bool bold) {
  if (pixel_size < 1) return;
  pixel_size = std::min(pixel_size, 1024);
  std::vector<Uint32> codepoints;
  if (!DecodeUtf8(chars, &codepoints)) return;
  for (Uint32 cp : codepoints) {
    const uint64_t key = GlyphKey(bold, pixel_size, cp);
    if (cp >= 32 && !glyphs_.count(key) && glyphs_asked_.insert(key).second) glyph_queue_.push_back(key);
  }
}

void TextureCache::RenderQueuedGlyphs() {
  // A few a frame, on this thread (the font is not to be shared): a scene asks for hundreds.
  for (int n = 0; n < kGlyphsPerFrame && !glyph_queue_.empty(); ++n) {
    const uint64_t key = glyph_queue_.front();
    glyph_queue_.pop_front();
    bool bold = false;
    int size = 0;
    TTF_Font* font = FontOf(key, &bold, &size);
    if (!font) return;
    GlyphOf(font, bold, size, static_cast<Uint32>(key));
  }
  if (glyph_queue_.empty()) MeasureQueued();
}

TTF_Font* TextureCache::FontOf(uint64_t key, bool* bold, int* pixel_size) {
  *bold = key >> 63;
  *pixel_size = static_cast<int>((key >> 32) & 0x7FFFFFFF);
  return Font(*bold, *pixel_size);
}

TTF_Font* TextureCache::Font(bool bold, int pixel_size) {
  const int i = bold ? 1 : 0;
  if (font_failed_[i]) return nullptr;
  const uint64_t key = GlyphKey(bold, pixel_size, 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.last_used = frame_;
    return it->second.font;
  }
  if (!ttf_ready_) {
    if (TTF_Init() != 0) {
      LogError(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
      font_failed_[0] = font_failed_[1] = true;
      return nullptr;
    }
    ttf_ready_ = true;
  }
  // The file is read once; each size opens from memory, in a tenth of a millisecond.
  if (!font_data_[i]) font_data_[i] = SDL_LoadFile(kFontFiles[i], &font_bytes_[i]);
  SDL_RWops* source =
      font_data_[i] ? SDL_RWFromConstMem(font_data_[i], static_cast<int>(font_bytes_[i])) : nullptr;
  TTF_Font* font = source ? TTF_OpenFontRW(source, 1, pixel_size) : nullptr;
  if (!font) {
    LogError(std::string("Text: cannot open the font ") + kFontFiles[i] + ": " + TTF_GetError());
    font_failed_[i] = true;
    return nullptr;
  }
  if (fonts_.size() >= kMaxOpenFonts) {
    auto oldest = fonts_.begin();
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    TTF_CloseFont(oldest->second.font);
    fonts_.erase(oldest);
  }
  // The first measure of a font sets up its shaping, a fifth of a millisecond: done here, with
  // the font's first glyphs (asked for ahead), not at the first string drawn.
  int width = 0, height = 0;
  TTF_SizeUTF8(font, "0", &width, &height);
  fonts_.emplace(key, OpenFont{font, frame_});
  return font;
}

TextureCache::Texture TextureCache::Dot() {
  if (dot_.texture) return dot_;
  constexpr int kSize = 64;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return {};
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1 - d, 0.0f, 1.0f);
      const auto alpha = static_cast<Uint32>(std::lround(255 * std::min(1.0f, a * a * 2.2f)));
      px[y * (s->pitch / 4) + x] = (alpha << 24) | 0xFFFFFF;
    }
  }
  dot_ = {Upload(s), kSize, kSize};
  return dot_;
}

TextureCache::Texture TextureCache::White() {
  if (white_.texture) return white_;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return {};
  *static_cast<Uint32*>(s->pixels) = 0xFFFFFFFF;
  white_ = {Upload(s), 1, 1};
  return white_;
}

void TextureCache::EndFrame() {
  ++frame_;
  if (frame_ % kSweepEvery != 0) return;
  bool freed = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second->pinned && frame_ - it->second->last_used > kKeepFrames) {
      Destroy(it->second->texture.texture);
      it = entries_.erase(it);
      freed = true;
    } else {
      ++it;
    }
  }
  if (freed) epoch_ = NextEpoch();
}

}  // namespace emberfall
