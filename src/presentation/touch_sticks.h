#pragma once
// Shows the on-screen sticks only to a player who touches the screen: their pictures are drawn
// once a touch was the last input and hidden again after a key, the mouse or a controller. The
// sticks keep working while hidden, so the first touch on one both moves and shows it.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace emberfall {

class GameObject;

class TouchSticks : public Behaviour {
 public:
  /// The objects whose pictures (Images, at any depth) come and go.
  std::vector<Handle<GameObject>> sticks;

  void Fields(FieldList& f) override { f.Add("sticks", sticks); }
  void OnStart() override { Apply(); }
  void OnLateFrame() override { Apply(); }

  /// Whether the sticks are drawn now.
  bool shown() const { return shown_; }

 private:
  void Apply();
  bool shown_ = true;
  bool applied_ = false;
};

}  // namespace emberfall
