/*
 * Checks asset files and reports the first problem found as text, with an empty string for none. A
 * sprite must be found by the library, then be drawn by the SVG loader at the library's size, and
 * last have a viewBox that agrees with that size. A sound only has to synthesise to at least one
 * sample. CheckSprite takes a name, whereas AssetFiles returns paths.
 */
#include "platform/io/asset_check.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "platform/audio/sound_synth.h"
#include "platform/core/log.h"
#include "platform/render/sprite_library.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// The value of attribute `name` of the root <svg> tag, or "".
std::string RootAttribute(const std::string& svg, const std::string& name) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return "";
  // Without a closing '>' the count is huge and substr takes the rest of the text.
  const std::string tag = svg.substr(open, svg.find('>', open) - open);
  std::smatch m;
  // The leading \s keeps data-viewBox from matching viewBox. `name` enters the pattern unescaped,
  // so it must hold no regex characters.
  if (std::regex_search(tag, m, std::regex("\\s" + name + "\\s*=\\s*[\"']([^\"']*)[\"']"))) return m[1];
  return "";
}

}  // namespace

std::vector<std::string> AssetFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.is_regular_file(ignored) && entry.path().extension() == extension)
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string CheckSprite(const std::string& name) {
  std::vector<std::string> errors;
  // The sink refers to the local `errors`, so the previous one must be back before this function
  // returns.
  LogSink previous = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  const SpriteSource* sprite = SpriteLibrary::Get().Find(name);
  SetLogSink(previous);
  if (!sprite) return errors.empty() ? "not read" : errors.front();

  SDL_RWops* file = SDL_RWFromConstMem(sprite->svg.data(), static_cast<int>(sprite->svg.size()));
  SDL_Surface* picture = IMG_LoadSVG_RW(file);  // leaves the stream open
  SDL_RWclose(file);
  if (!picture) return std::string("the SVG loader cannot draw it: ") + IMG_GetError();
  const int w = picture->w, h = picture->h;
  SDL_FreeSurface(picture);
  // The surface has whole pixels, so a size of 99.6 passes for a drawn width of 100.
  if (std::lround(sprite->svg_size.x) != w || std::lround(sprite->svg_size.y) != h) {
    std::ostringstream out;
    out << "drawn " << w << " x " << h << " but sized " << sprite->svg_size.x << " x " << sprite->svg_size.y;
    return out.str();
  }

  std::istringstream box(RootAttribute(sprite->svg, "viewBox"));
  float x = 0, y = 0, bw = 0, bh = 0;
  if (!(box >> x >> y >> bw >> bh)) return "no viewBox";
  if (x != 0 || y != 0) return "its viewBox does not start at 0 0";
  // No rounding here: 99.6 against a viewBox width of 100 is reported.
  if (bw != sprite->svg_size.x || bh != sprite->svg_size.y) {
    std::ostringstream out;
    out << "its viewBox is " << bw << " x " << bh << " but its size " << sprite->svg_size.x << " x "
        << sprite->svg_size.y;
    return out.str();
  }
  return "";
}

std::string CheckSoundFile(const std::string& path) {
  std::string error;
  const auto clip = SynthesizeSoundFile(path, &error);
  if (!clip) return error.rfind(path + ": ", 0) == 0 ? error.substr(path.size() + 2) : error;
  if (clip->samples.empty()) return "the clip is empty";
  return "";
}

}  // namespace emberfall
