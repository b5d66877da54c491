#pragma once
// The UI's event system, on the object tagged "Event": it knows the selected object, which is
// the button pressed last (shops read it in the click handler to tell their buttons apart).

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace emberfall {

class GameObject;
class World;

class EventSystem : public Component {
 public:
  Handle<GameObject> currentSelectedGameObject;

  void Fields(FieldList& f) override { f.Add("currentSelectedGameObject", currentSelectedGameObject); }

  /// The event system on the active object tagged "Event", else the scene's first one; nullptr
  /// when there is none.
  static EventSystem* Current(World& world);
};

}  // namespace emberfall
