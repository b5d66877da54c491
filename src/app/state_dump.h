#pragma once
// The state dump of the headless runner: one JSON object describing the world at the end of a
// run. Values come from the behaviours' declared fields, so the dump needs no game headers.

#include <nlohmann/json.hpp>

namespace emberfall {

class World;

/// {"time", "frames", "scene", "timeScale", "player", "run", "save", "pause", "tags", "texts"}.
/// `frames` is the number of frames run; `scene` the build index (-1 for a scene file).
nlohmann::json DumpState(World& world, long frames);

}  // namespace emberfall
