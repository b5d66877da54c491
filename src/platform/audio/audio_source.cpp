/*
 * Hands starting and stopping to the world's AudioSystem, which writes this source's private play
 * state; without one, the source sets its own flag and position.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace emberfall {

// Detach removes the system's pointers to this source; after OnDetach system_ is already null.
AudioSource::~AudioSource() {
  if (system_) system_->Detach(*this);
}

void AudioSource::OnAttach() {
  attached_ = true;
  if ((system_ = world().system<AudioSystem>())) system_->Attach(*this);
  if (playOnAwake && game_object().active_in_hierarchy()) Play();
}

void AudioSource::OnDetach() {
  if (system_) system_->Detach(*this);
  attached_ = false;
  playing_ = false;
  position_ = 0;
}

void AudioSource::OnActiveChanged(bool active) {
  if (!active) {
    Stop();
  } else if (playOnAwake) {
    Play();
  }
}

void AudioSource::Play() {
  if (!attached_) return;
  if (!system_ && (system_ = world().system<AudioSystem>())) system_->Attach(*this);
  if (system_) {
    // The frame number keeps FrameUpdate from advancing the clip in the frame it starts.
    system_->Start(*this, world().clock().frame_count);
    return;
  }
  playing_ = true;
  position_ = 0;
}

void AudioSource::Stop() {
  if (system_) {
    system_->Halt(*this);
    return;
  }
  playing_ = false;
  position_ = 0;
}

}  // namespace emberfall
