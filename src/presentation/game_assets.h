#pragma once
// A marker behaviour some scenes carry; it has no fields and does nothing.

#include "platform/core/component.h"

namespace emberfall {

class GameAssets : public Behaviour {};

}  // namespace emberfall
