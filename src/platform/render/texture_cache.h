#pragma once
// Textures made for one SDL renderer: sprites rasterised from SVG at the size they are drawn and
// strings rendered through SDL_ttf. Each is made once per key and kept while it is used; what
// has not been drawn for ten seconds' worth of frames is freed.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

namespace emberfall {

/// The glyphs of numbers, counters and scores, rendered ahead with every text.
inline constexpr const char* kNumberGlyphs = "0123456789+-:.,/% ";

class TextureCache {
 public:
  /// `renderer` must outlive the cache. With `keep_pixels` every texture keeps its ARGB8888
  /// pixels in reach of Pixels (for the software target's own rasteriser). Without a renderer
  /// (null) the cache only takes and rasterises what is prepared, until set_renderer.
  explicit TextureCache(SDL_Renderer* renderer, bool keep_pixels = false);
  /// Gives a cache made without a renderer the one its textures are for.
  void set_renderer(SDL_Renderer* renderer) { renderer_ = renderer; }
  SDL_Renderer* renderer() const { return renderer_; }
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  struct Texture {
    SDL_Texture* texture = nullptr;  // null when it cannot be made
    int width = 0, height = 0;       // pixels
  };
  /// What a drawable used last: an unchanged drawable gets the same texture back without a
  /// lookup. Owned by the drawable; starts empty.
  struct Memo {
    const void* entry = nullptr;
    uint64_t epoch = 0;
    int asked_width = 0, asked_height = 0;  // a sprite's box, which many sizes share a raster of
  };

  /// Sprite `name` rasterised to cover `width` x `height` pixels. SVGs keep their proportions,
  /// so a sprite drawn stretched is rasterised big enough for its longer side and stretched by
  /// the copy; boxes that come to the same raster share it (a health bar's fill, whose width
  /// follows the health, is one raster at every width).
  Texture Sprite(const std::string& name, int width, int height, Memo* memo = nullptr);
  /// Asks for sprite `name` at that size ahead of its first draw, kept for the cache's life (a
  /// scene's sprites, prepared while it loads); MakePrepared makes what was asked for. `soon`:
  /// not drawn yet (a closed panel, a template's), so rasterised in the background instead.
  void PrepareSprite(const std::string& name, int width, int height, bool soon = false);
  /// Rasterises the sprites asked for by PrepareSprite since the last call, on several threads
  /// at once (a scene's first frame has dozens), and uploads them on this one, in the order
  /// asked. The same pixels as a first draw would make. Needs the renderer. Those asked for
  /// `soon` start on background threads in the next call that has nothing to make now, and are
  /// taken in by the call 30 frames later (it waits for them if need be), so that what a frame
  /// makes never depends on how fast threads run; one drawn before then is made at its draw.
  void MakePrepared();
  /// MakePrepared, then waits for those asked for `soon` (tests, tools).
  void FinishPrepared();
  /// Starts that rasterising on other threads and returns at once (while the window's renderer
  /// starts, say); MakePrepared then waits for it and uploads.
  void StartPrepared();
  /// With staged uploads, MakePrepared keeps the rasters and uploads each when it is first
  /// drawn, or in UploadStaged: a window's first frame then uploads only what it shows (each
  /// upload costs a fraction of a millisecond with software GL, dozens of them a first frame).
  void set_staged_uploads(bool staged) { staged_uploads_ = staged; }
  /// Uploads staged rasters for about `budget_ms` milliseconds (after a frame is presented).
  void UploadStaged(double budget_ms);
  /// `text` rendered white at a font size in pixels; the colour comes from colour modulation,
  /// so a colour change costs no render. `wrap_width` 0 breaks lines only at '\n'; `align_x`
  /// (0 left, 0.5 centre, 1 right) aligns the lines of a text of several lines.
  Texture Text(const std::string& text, int pixel_size, bool bold, int wrap_width, float align_x,
               Memo* memo = nullptr);
  /// Asks for the glyphs of `chars` (UTF-8) at a font size ahead of use: a single-line string
  /// made of rendered glyphs is put together from them, without the font rasteriser (a damage
  /// number, a counter that changes every kill). Each MakePrepared renders a few of those asked.
  void PrepareGlyphs(const std::string& chars, int pixel_size, bool bold);
  /// A soft round white dot, for particles that have no sprite.
  Texture Dot();
  /// A 1 x 1 white texture, for solid quads drawn through textured geometry.
  Texture White();

  /// The pixels a texture of a cache with `keep_pixels` was made from; nullptr otherwise.
  static const SDL_Surface* Pixels(SDL_Texture* texture);

  /// Ends a frame: frees textures unused for a while.
  void EndFrame();

  /// How many SVG rasterisations and string renders were made so far.
  long sprite_rasters() const { return sprite_rasters_; }
  long text_renders() const { return text_renders_; }
  /// How many glyphs the font rasteriser rendered for strings put together from glyphs, and
  /// how many of the string renders were put together so.
  long glyph_renders() const { return glyph_renders_; }
  long composed_texts() const { return composed_texts_; }
  /// How many strings the font measured to see whether glyphs can make them; those of number
  /// glyphs measured ahead are not.
  long text_measures() const { return text_measures_; }
  size_t texture_count() const { return entries_.size(); }
  /// Unique among all caches of the program, never 0.
  uint64_t id() const { return id_; }

 private:
  struct Entry {
    std::string text;  // sprite name or string
    int a = 0, b = 0, c = 0,
        d = 0;  // raster size and 1 when missing, or font size, bold, wrap width, alignment
    Texture texture;
    SDL_Surface* staged = nullptr;  // prepared, its upload put off until drawn or UploadStaged
    long last_used = 0;
    bool pinned = false;  // prepared ahead: kept however long it goes unused
  };
  /// The entry's texture, uploaded first if it was staged.
  const Texture& Use(Entry& e);
  struct Pending {
    std::string name, key;
    const struct SpriteSource* source = nullptr;
    int width = 0, height = 0;    // the raster
    SDL_Surface* argb = nullptr;  // made by a rasterising thread
    std::string error = {};
  };
  /// Sprites rasterised together by a few threads, the largest first.
  struct Batch {
    std::vector<Pending> items;
    std::vector<size_t> order;    // indices into items, largest first
    std::atomic<size_t> next{0};  // the next of order a thread takes
    std::vector<std::thread> threads;
    ~Batch();
    bool running() const { return !threads.empty(); }
    /// Starts up to `max_threads` threads on the items.
    void Start(unsigned max_threads);
    /// Takes a share on this thread and waits for the others.
    void Finish();
    void Work();
  };
  /// Turns rasterised sprites into entries (textures, or staged rasters).
  void Adopt(std::vector<Pending>& made);
  Texture Lookup(std::string key_text, int a, int b, int c, int d, bool is_text, Memo* memo);
  /// The sprite rasterised at exactly width x height, in ARGB8888; null with *error.
  static SDL_Surface* Rasterise(const struct SpriteSource& source, int width, int height, std::string* error);
  /// A texture of an ARGB8888 surface, which it takes.
  SDL_Texture* UploadArgb(SDL_Surface* argb);
  Texture Make(const Entry& e, bool is_text);
  /// The raster a box of `width` x `height` pixels takes of an SVG of `svg_size` user units.
  static void RasterSize(Vec2 svg_size, int width, int height, int* raster_width, int* raster_height);
  SDL_Texture* Upload(SDL_Surface* surface);
  static void Destroy(SDL_Texture* texture);
  /// The font at a size in pixels, opened on first use. Each size has a font of its own: one
  /// font set to another size forgets every glyph it had loaded, and measuring a string then
  /// loads them again (a tenth of a millisecond or more for a counter's few digits).
  TTF_Font* Font(bool bold, int pixel_size);
  /// The font of a glyph's key (or a pair's), with its weight and size.
  TTF_Font* FontOf(uint64_t key, bool* bold, int* pixel_size);
  struct Glyph {
    SDL_Surface* argb = nullptr;  // white, the coverage in alpha; null: cannot be rendered
    int advance = 0;
    bool white = false;  // every pixel white, also where it covers nothing
  };
  /// The glyph of `font`, which is at `pixel_size`.
  const Glyph& GlyphOf(TTF_Font* font, bool bold, int pixel_size, Uint32 codepoint);
  /// `text` on one line put together from glyphs, exactly as the font rasteriser renders it
  /// (wrapped at `wrap_width` with `align`, a TTF_WRAPPED_ALIGN_...), or null where that cannot
  /// be promised (kerning between its letters, a glyph it lacks, a line that wraps).
  SDL_Surface* Compose(TTF_Font* font, bool bold, int pixel_size, const std::string& text, int wrap_width,
                       int align);
  /// Renders a few of the glyphs asked for, and once they are all done measures a few of the
  /// number glyphs asked for by MeasureAhead.
  void RenderQueuedGlyphs();
  /// Asks for each number glyph at a size to be measured alone and followed by each other one:
  /// a string of them whose neighbours all measured exact is put together without measuring
  /// it (a new value of a counter or a damage number, which costs a measure each otherwise).
  void MeasureAhead(bool bold, int pixel_size);
  void MeasureQueued();
  /// Whether `codepoints` are number glyphs measured exact with each neighbour.
  bool MeasuredAhead(bool bold, int pixel_size, const std::vector<Uint32>& codepoints) const;

  SDL_Renderer* renderer_;
  bool keep_pixels_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
  uint64_t id_;
  uint64_t epoch_;  // unique among all caches; moves on whenever entries are freed, voiding memos
  long frame_ = 0;
  long sprite_rasters_ = 0, text_renders_ = 0, glyph_renders_ = 0, composed_texts_ = 0, text_measures_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // by bold, size and code point
  std::deque<uint64_t> glyph_queue_;            // asked for by PrepareGlyphs, not rendered yet
  std::unordered_set<uint64_t> glyphs_asked_;
  std::unordered_map<uint64_t, bool> measured_;  // by bold, size and a number glyph and the next (or 0)
  std::deque<uint64_t> measure_queue_;           // asked for by MeasureAhead, not measured yet
  std::unordered_set<uint64_t> measured_sizes_;  // sizes asked for by MeasureAhead
  bool ttf_ready_ = false;
  struct OpenFont {
    TTF_Font* font = nullptr;
    long last_used = 0;
  };
  std::unordered_map<uint64_t, OpenFont> fonts_;  // by bold and size
  void* font_data_[2] = {nullptr, nullptr};       // the font files, regular and bold
  size_t font_bytes_[2] = {0, 0};
  bool font_failed_[2] = {false, false};
  Texture dot_, white_;
  Batch now_;                               // asked for by PrepareSprite, to be made by the next MakePrepared
  std::vector<Pending> later_;              // asked for while now_ is being rasterised
  std::vector<Pending> soon_;               // asked for `soon`, not started
  Batch soon_batch_;                        // being rasterised in the background
  long soon_due_ = 0;                       // the frame from which soon_batch_ is taken in
  enum class Asked { Now, Soon, Started };  // Started: in soon_batch_
  std::unordered_map<std::string, Asked> asked_;  // keys in any of the lists above
  bool staged_uploads_ = false;
  std::vector<Entry*> staged_;  // entries holding a raster not uploaded yet, in the order made
};

}  // namespace emberfall
