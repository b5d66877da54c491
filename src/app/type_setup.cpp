#include "app/type_setup.h"

#include "platform/type_registry.h"

namespace emberfall {

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& registry = TypeRegistry::Get();
  RegisterPlatformTypes(registry);
}

}  // namespace emberfall
