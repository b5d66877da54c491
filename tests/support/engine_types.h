#pragma once
// The engine's own types for the engine tests, which link the engine alone and know no game type.

#include "platform/core/type_registry.h"

namespace emberfall::test {

/// Registers the engine's component types once per process.
inline void RegisterEngineTypes() {
  static const bool done = [] {
    RegisterPlatformTypes(TypeRegistry::Get());
    return true;
  }();
  (void)done;
}

}  // namespace emberfall::test
