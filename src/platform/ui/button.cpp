/*
 * Runs a button's calls by name: the text before the first dot of an operation picks a component
 * type, the rest one of its registered operations. OnAttach only checks the names and warns, while
 * Click looks them up again on the target object and runs them in order.
 */
#include "platform/ui/button.h"

#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/ui/event_system.h"

namespace emberfall {

void Button::OnAttach() {
  // Unknown types and operations are authoring mistakes; say so at load rather than at a click.
  for (const ButtonCall& call : onClick) {
    const size_t dot = call.operation.find('.');
    const TypeInfo* type =
        dot == std::string::npos ? nullptr : TypeRegistry::Get().Find(call.operation.substr(0, dot));
    if (!type || !type->operations.count(call.operation.substr(dot + 1)))
      LogWarning("Button " + game_object().Path() + ": unknown operation \"" + call.operation + "\"");
  }
}

bool Button::Click() {
  GameObject& self = game_object();
  if (!interactable || !self.active_in_hierarchy() || self.destroy_requested()) return false;
  // Selected before the calls run, so an operation that asks for the selected object finds this
  // button.
  if (EventSystem* events = EventSystem::Current(world())) events->currentSelectedGameObject = &self;
  // Copied: an operation may change this very button's calls.
  const std::vector<ButtonCall> calls = onClick;
  for (const ButtonCall& call : calls) {
    GameObject* target = call.target.get();
    const size_t dot = call.operation.find('.');
    const std::string type = dot == std::string::npos ? call.operation : call.operation.substr(0, dot);
    // Without a dot the name stays empty, because npos + 1 wraps to 0 and substr would return the
    // whole text.
    const std::string op = dot == std::string::npos ? std::string() : call.operation.substr(dot + 1);
    Component* receiver = nullptr;
    if (target)
      for (auto& c : target->components())
        if (c->type().name == type) {
          // The first component with exactly this type name receives the call; later ones of the
          // same type are not tried.
          receiver = c.get();
          break;
        }
    const std::function<void(Component&)>* fn = nullptr;
    if (receiver) {
      auto it = receiver->type().operations.find(op);
      if (it != receiver->type().operations.end()) fn = &it->second;
    }
    if (!fn) {
      LogWarning("Button " + self.Path() + ": cannot call \"" + call.operation + "\" on " +
                 (target ? target->Path() : std::string("a missing object")));
      continue;
    }
    (*fn)(*receiver);
  }
  return true;
}

}  // namespace emberfall
