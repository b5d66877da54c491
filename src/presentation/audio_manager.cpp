/*
 * Gives each catalogue entry its own audio source at creation, then starts sounds by looking up
 * the entry's name. Play() depends on OnCreate(): before it the entries' source handles are unset
 * and a found name stays silent.
 */
#include "presentation/audio_manager.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace emberfall {

Handle<AudioManager> AudioManager::AuInstance;

void AudioManager::OnCreate() {
  // A second catalogue, such as one in a scene loaded later, destroys its whole object and makes
  // no sources.
  if (AudioManager* live = AuInstance.get(); live && live != this) {
    world().Destroy(&game_object());
    return;
  }
  AuInstance = this;
  world().KeepOnLoad(&game_object());
  for (Sound& s : sounds) {
    auto* source = world().AddComponent<AudioSource>(game_object());
    source->clip = s.clip;
    source->volume = s.volume;
    source->pitch = s.pitch;
    source->loop = s.loop;
    s.source = source;
  }
}

void AudioManager::OnStart() { Play("SoundTheme"); }

void AudioManager::Play(std::string_view name) {
  Trace("sound", "sound " + std::string(name));
  for (Sound& s : sounds) {
    if (s.name != name) continue;
    if (AudioSource* source = s.source.get()) source->Play();
    return;
  }
  LogWarning("Sound: " + std::string(name) + " not found!");
}

void PlaySound(std::string_view name) {
  World* world = World::Current();
  if (!world) return;
  if (auto* catalogue = world->FindFirst<AudioManager>()) catalogue->Play(name);
}

}  // namespace emberfall
