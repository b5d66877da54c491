/*
 * Picks a world's event system: one on the object tagged "Event" wins, otherwise the first found.
 */
#include "platform/ui/event_system.h"

#include "platform/core/world.h"

namespace emberfall {

EventSystem* EventSystem::Current(World& world) {
  if (GameObject* tagged = world.FindWithTag("Event"))
    if (EventSystem* e = tagged->Get<EventSystem>()) return e;
  return world.FindFirst<EventSystem>();
}

}  // namespace emberfall
