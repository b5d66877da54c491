#pragma once
// The random choices of spawners, drawn from the game's generator: where around a centre, and
// which of a list of templates.

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

/// A point exactly `radius` from `centre` (x, y) in a random direction, z = 0. The direction is
/// a random point of the unit circle made unit length; a draw at the very centre has no
/// direction and is drawn again rather than spawning at a NaN position.
Vec3 RandomPointOnCircle(Vec3 centre, float radius);

/// A uniformly chosen entry of `templates`, or nullptr when the list is empty (nothing to drop)
/// or the chosen entry is missing.
GameObject* PickTemplate(const std::vector<Handle<GameObject>>& templates);

}  // namespace emberfall
