#pragma once
// Checks of the asset files under a data folder, the way the game reads them; the developer
// tool check_assets and the demo screen's asset page share them.
//  - sprites/*.svg: the sprite library finds a size, the SVG loader draws it at that size, and
//    the root's viewBox starts at 0 0 and equals its width and height (100 SVG units a world
//    unit).
//  - sounds/*.sfx: the description synthesises to a clip that is not empty.

#include <string>
#include <vector>

namespace emberfall {

/// The files of `folder` whose names end in `extension` (".svg"), sorted by name; empty when the
/// folder cannot be read.
std::vector<std::string> AssetFiles(const std::string& folder, const std::string& extension);

/// What is wrong with the sprite of that name under GameDataPath()/sprites, or "" when nothing
/// is. The sprite library keeps what it read, so a sprite is read once per program run.
std::string CheckSprite(const std::string& name);

/// What is wrong with the sound description at `path`, or "" when nothing is: "cannot be read",
/// "line N: problem" or "the clip is empty".
std::string CheckSoundFile(const std::string& path);

}  // namespace emberfall
