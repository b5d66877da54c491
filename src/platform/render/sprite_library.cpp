/*
 * Looks up SVG sprites by name, reading each from the game data folder on first request and
 * answering later requests from a map. Find loads the text and passes it to SvgSize, which needs a
 * positive width and height before the sprite is accepted. The size comes from the root tag's
 * attributes where possible, and from rasterising the image only as a last resort. Failures are
 * logged and remembered too.
 */
#include "platform/render/sprite_library.h"

#include <SDL2/SDL_image.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/core/log.h"
#include "platform/io/app_paths.h"
#include "platform/io/read_file.h"

namespace emberfall {
namespace {

/// The value of attribute `name` inside the root <svg ...> tag, or "" when it has none.
std::string RootAttribute(const std::string& svg, const std::string& name) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return "";
  const size_t close = svg.find('>', open);
  const std::string tag = svg.substr(open, close == std::string::npos ? std::string::npos : close - open);
  // Goes on past partial matches: in stroke-width="2" width="64", the first "width" follows a
  // hyphen and is skipped, so the result is 64.
  for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
    // A whole attribute name: preceded by white space and followed by '='.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    size_t p = at + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
    const size_t end = tag.find(tag[p], p + 1);
    if (end == std::string::npos) return "";
    return tag.substr(p + 1, end - p - 1);
  }
  return "";
}

/// A plain number of user units ("120", "120px"); 0 for anything else (percentages, ems).
float UserUnits(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  const std::string unit = end ? std::string(end) : "";
  // The unit is whatever strtof left unread: "120px" gives 120, while "50%" leaves "%" and gives
  // 0, which sends SvgSize on to the viewBox.
  return (unit.empty() || unit == "px") && v > 0 ? v : 0;
}

Vec2 SvgSize(const std::string& svg) {
  Vec2 size{UserUnits(RootAttribute(svg, "width")), UserUnits(RootAttribute(svg, "height"))};
  if (size.x > 0 && size.y > 0) return size;
  std::istringstream box(RootAttribute(svg, "viewBox"));
  float x = 0, y = 0, w = 0, h = 0;
  // Only the last two numbers matter: "0 0 64 32" gives 64 by 32. Numbers separated by commas stop
  // the extraction and fall through to the rasteriser.
  if (box >> x >> y >> w >> h && w > 0 && h > 0) return {w, h};
  // Let the rasteriser measure it at its natural size.
  SDL_Surface* s = IMG_LoadSVG_RW(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
  if (!s) return {0, 0};
  size = {static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return size;
}

}  // namespace

SpriteLibrary& SpriteLibrary::Get() {
  static SpriteLibrary library;
  return library;
}

const SpriteSource* SpriteLibrary::Find(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second.get();
  // This inserts a null entry before loading, so after a failure later calls return nullptr from
  // the map without reading or logging again.
  std::unique_ptr<SpriteSource>& slot = sprites_[name];
  const std::string path = GameDataPath() + "/sprites/" + name + ".svg";
  std::string error;
  std::optional<std::string> text = ReadDataFile(path, &error);
  if (!text) {
    LogError("Sprite: " + name + " not found (" + error + ")");
    return nullptr;
  }
  auto source = std::make_unique<SpriteSource>();
  source->svg = std::move(*text);
  source->svg_size = SvgSize(source->svg);
  if (source->svg_size.x <= 0 || source->svg_size.y <= 0) {
    LogError("Sprite: " + name + " has no size (" + path + ")");
    return nullptr;
  }
  slot = std::move(source);
  return slot.get();
}

}  // namespace emberfall
