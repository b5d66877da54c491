// Developer tool: checks the asset files of a data folder the way the game reads them.
//  - sprites/*.svg: the sprite library finds a size, the SVG loader draws it at that size, and
//    the root's viewBox starts at 0 0 and equals its width and height (sprites/README.md: the
//    size in SVG units is the size in the world, 100 units a world unit).
//  - sounds/*.sfx: the description synthesises to a clip that is not empty.
// Use: check_assets [DATA_DIR]   (default: the game's data folder). Prints one line per problem,
// "PATH: problem", and exits 1 when there is one.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/sound_synth.h"
#include "platform/core/log.h"
#include "platform/io/app_paths.h"
#include "platform/render/sprite_library.h"

namespace {

namespace fs = std::filesystem;

/// The files of `folder` ending in `extension`, by name.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

/// The value of attribute `name` of the root <svg> tag, or "".
std::string RootAttribute(const std::string& svg, const std::string& name) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return "";
  const std::string tag = svg.substr(open, svg.find('>', open) - open);
  std::smatch m;
  if (std::regex_search(tag, m, std::regex("\\s" + name + "\\s*=\\s*[\"']([^\"']*)[\"']"))) return m[1];
  return "";
}

/// What is wrong with the sprite file, or "" when nothing is.
std::string CheckSprite(const fs::path& path) {
  std::vector<std::string> errors;
  emberfall::LogSink previous = emberfall::SetLogSink([&](emberfall::LogLevel level, std::string_view text) {
    if (level == emberfall::LogLevel::Error) errors.emplace_back(text);
  });
  const emberfall::SpriteSource* sprite = emberfall::SpriteLibrary::Get().Find(path.stem().string());
  emberfall::SetLogSink(previous);
  if (!sprite) return errors.empty() ? "not read" : errors.front();

  SDL_Surface* picture =
      IMG_LoadSVG_RW(SDL_RWFromConstMem(sprite->svg.data(), static_cast<int>(sprite->svg.size())));
  if (!picture) return std::string("the SVG loader cannot draw it: ") + IMG_GetError();
  const int w = picture->w, h = picture->h;
  SDL_FreeSurface(picture);
  if (std::lround(sprite->svg_size.x) != w || std::lround(sprite->svg_size.y) != h) {
    std::ostringstream out;
    out << "drawn " << w << " x " << h << " but sized " << sprite->svg_size.x << " x " << sprite->svg_size.y;
    return out.str();
  }

  std::istringstream box(RootAttribute(sprite->svg, "viewBox"));
  float x = 0, y = 0, bw = 0, bh = 0;
  if (!(box >> x >> y >> bw >> bh)) return "no viewBox";
  if (x != 0 || y != 0) return "its viewBox does not start at 0 0";
  if (bw != sprite->svg_size.x || bh != sprite->svg_size.y) {
    std::ostringstream out;
    out << "its viewBox is " << bw << " x " << bh << " but its size " << sprite->svg_size.x << " x "
        << sprite->svg_size.y;
    return out.str();
  }
  return "";
}

/// What is wrong with the sound description, or "" when nothing is.
std::string CheckSound(const fs::path& path) {
  std::string error;
  const auto clip = emberfall::SynthesizeSoundFile(path.string(), &error);
  if (!clip)
    return error.rfind(path.string() + ": ", 0) == 0 ? error.substr(path.string().size() + 2) : error;
  if (clip->samples.empty()) return "the clip is empty";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [DATA_DIR]\n", argv[0]);
    return 2;
  }
  if (argc == 2) emberfall::SetGameDataPath(argv[1]);
  const fs::path data = emberfall::GameDataPath();
  if (!fs::is_directory(data / "sprites") && !fs::is_directory(data / "sounds")) {
    std::fprintf(stderr, "%s: no sprites/ or sounds/ folder\n", data.string().c_str());
    return 2;
  }

  int problems = 0;
  auto report = [&](const fs::path& path, const std::string& problem) {
    if (problem.empty()) return;
    std::printf("%s: %s\n", path.string().c_str(), problem.c_str());
    ++problems;
  };
  const std::vector<fs::path> sprites = FilesIn(data / "sprites", ".svg");
  const std::vector<fs::path> sounds = FilesIn(data / "sounds", ".sfx");
  for (const fs::path& p : sprites) report(p, CheckSprite(p));
  for (const fs::path& p : sounds) report(p, CheckSound(p));

  std::printf("check_assets: %zu sprites, %zu sounds in %s: %d problem%s\n", sprites.size(), sounds.size(),
              data.string().c_str(), problems, problems == 1 ? "" : "s");
  return problems == 0 ? 0 : 1;
}
