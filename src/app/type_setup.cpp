#include "app/type_setup.h"

#include "meta/game_managers.h"
#include "platform/type_registry.h"
#include "presentation/audio_manager.h"
#include "presentation/bilboard.h"
#include "presentation/game_assets.h"

namespace emberfall {
namespace {

void RegisterPresentationTypes(TypeRegistry& r) {
  r.Register<AudioManager>("AudioManager");
  r.Register<bilboard>("bilboard");
  r.Register<GameAssets>("GameAssets");
}

void RegisterMetaTypes(TypeRegistry& r) {
  r.Register<GameManagers>("GameManagers");
  r.Operation<GameManagers>("AudioBtn", &GameManagers::AudioBtn);
  r.Operation<GameManagers>("SavePlayer", &GameManagers::SavePlayer);
  r.Operation<GameManagers>("LoadPlayer", &GameManagers::LoadPlayer);
}

}  // namespace

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& registry = TypeRegistry::Get();
  RegisterPlatformTypes(registry);
  RegisterPresentationTypes(registry);
  RegisterMetaTypes(registry);
}

}  // namespace emberfall
