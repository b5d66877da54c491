/*
 * Routes touches, the mouse and button presses by name to buttons and on-screen sticks.
 * FrameUpdate drives it: it marks the layout stale, handles pointers through PressAt, DragTo and
 * Release, clicks the named buttons, then updates the hover and the knobs. Pick finds what lies
 * under a point in a full layout, while PlaceOf needs only the sticks' places; both are built on
 * first use and kept until Invalidate.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

// A disabled image or text does not take presses itself, but a button or stick on the same object
// still does, with or without a picture.
bool TakesPresses(const GameObject& o) {
  if (const Image* i = o.Get<Image>(); i && i->enabled && i->raycastTarget) return true;
  if (const Text* t = o.Get<Text>(); t && t->enabled && t->raycastTarget) return true;
  return o.Get<Button>() || o.Get<Joystick>();
}

}  // namespace

void UiSystem::Add(Canvas& canvas) {
  canvases_.push_back(&canvas);
  Invalidate();
}

void UiSystem::Remove(Canvas& canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
  Invalidate();
}

void UiSystem::Add(Joystick& stick) { sticks_.push_back(&stick); }

void UiSystem::Remove(Joystick& stick) {
  sticks_.erase(std::remove(sticks_.begin(), sticks_.end(), &stick), sticks_.end());
  // The places hold plain pointers to sticks, so a removed stick's place goes at once, not at the
  // next layout.
  places_.erase(
      std::remove_if(places_.begin(), places_.end(), [&](const StickPlace& p) { return p.stick == &stick; }),
      places_.end());
}

std::vector<Canvas*> UiSystem::OverlayCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (!c->DrawsInWorld()) out.push_back(c);
  // Stable, so canvases of equal order stay in the order they were added.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void UiSystem::Layout(World& world, Vec2 screen, std::vector<UiNode>& out) const {
  LayoutOf(world, screen, nullptr, out);
}

// Null `only` takes every canvas. Nodes are appended back to front, in-world canvases before
// overlays, and Pick relies on that order when it searches from the end.
void UiSystem::LayoutOf(World& world, Vec2 screen, const std::vector<Canvas*>* only,
                        std::vector<UiNode>& out) const {
  auto taken = [&](Canvas* c) { return !only || std::find(only->begin(), only->end(), c) != only->end(); };
  std::vector<Canvas*> in_world;
  for (Canvas* c : canvases_)
    if (c->DrawsInWorld() && taken(c)) in_world.push_back(c);
  std::stable_sort(in_world.begin(), in_world.end(), [](Canvas* a, Canvas* b) {
    return a->sortingLayer != b->sortingLayer ? a->sortingLayer < b->sortingLayer
                                              : a->sortingOrder < b->sortingOrder;
  });
  const Canvas::View view = Canvas::ViewOf(Camera::Main(world), screen);
  for (Canvas* c : in_world) c->Layout(screen, view, out);
  for (Canvas* c : OverlayCanvases())
    if (taken(c)) c->Layout(screen, view, out);
}

void UiSystem::Invalidate() { layout_valid_ = places_valid_ = false; }

void UiSystem::Relayout(World& world) {
  nodes_.clear();
  Layout(world, world.input().screen_size, nodes_);
  // A full layout includes the sticks, so PlaceOf needs no layout of its own afterwards.
  PlaceSticks(nodes_);
  layout_valid_ = true;
}

void UiSystem::PlaceSticks(const std::vector<UiNode>& nodes) {
  places_.clear();
  for (const UiNode& n : nodes) {
    if (Joystick* s = n.object->Get<Joystick>()) {
      // Back from pixels to canvas units, with a floor that avoids dividing by a zero scale. A 300
      // x 200 pixel box at scale 2 is 150 x 100 units, so the default radius is 50 units, or 100
      // pixels.
      const Vec2 canvas_size = n.screen.size() / glm::max(n.scale, Vec2(1e-6f));
      const float r = s->radius > 0 ? s->radius : 0.5f * std::min(canvas_size.x, canvas_size.y);
      places_.push_back({s, n.screen.center(), r * n.scale.x, r});
    }
  }
  places_valid_ = true;
}

const UiSystem::StickPlace* UiSystem::PlaceOf(World& world, const Joystick* stick) {
  if (!places_valid_) {
    // Only the canvases that hold an active stick (a stick inside nested canvases is in each of
    // them), in drawing order: the same places as a whole layout gives, without laying out every
    // enemy's health bar.
    std::vector<Canvas*> holders;
    for (const Joystick* s : sticks_) {
      if (!s->game_object().active_in_hierarchy()) continue;
      for (GameObject* o = &s->game_object(); o; o = o->parent())
        if (Canvas* c = o->Get<Canvas>(); c && std::find(holders.begin(), holders.end(), c) == holders.end())
          holders.push_back(c);
    }
    // A separate list, because this layout is partial: nodes_ must hold every canvas for Pick.
    stick_nodes_.clear();
    if (!holders.empty()) LayoutOf(world, world.input().screen_size, &holders, stick_nodes_);
    PlaceSticks(stick_nodes_);
  }
  // The pointer returned leads into places_, so it must not be kept past the next placement or
  // removal.
  for (const StickPlace& p : places_)
    if (p.stick == stick) return &p;
  return nullptr;
}

// Searches from the front. The first element that takes presses decides the result, so a plain
// image hides a button beneath it: nullptr comes back, yet `over_ui` is true.
Component* UiSystem::Pick(World& world, Vec2 at, bool* over_ui) {
  if (!layout_valid_) Relayout(world);
  if (over_ui) *over_ui = false;
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    GameObject* o = it->object;
    // The layout may be from earlier in the frame, so the object's present state is checked too.
    if (o->destroy_requested() || !o->active_in_hierarchy() || !it->screen.Contains(at) || !TakesPresses(*o))
      continue;
    if (over_ui) *over_ui = true;
    // The press bubbles up to the nearest button or stick, stopping at the canvas.
    for (GameObject* p = o; p; p = p->parent()) {
      if (Button* b = p->Get<Button>()) return b;
      if (Joystick* s = p->Get<Joystick>()) return s;
      // Tested after the button and stick, so one on the canvas's own object is still found.
      if (p->Get<Canvas>()) break;
    }
    return nullptr;
  }
  return nullptr;
}

Button* UiSystem::hovered() const { return dynamic_cast<Button*>(hovered_.get()); }

// Holds from a press that began over the UI until its release, even if the mouse has since moved
// off it.
bool UiSystem::mouse_captured() const {
  auto it = presses_.find(kMousePointer);
  return it != presses_.end() && it->second.over_ui;
}

void UiSystem::PressAt(World& world, int pointer, Vec2 at) {
  Release(world, pointer, at, false);  // a pointer that went down again without going up
  Press press;
  Component* target = Pick(world, at, &press.over_ui);
  press.owner = target;
  if (auto* b = dynamic_cast<Button*>(target)) {
    // A button that is not interactable still looks pressed, but does not become the selected
    // object.
    b->set_pressed(true);
    if (b->interactable)
      if (EventSystem* events = EventSystem::Current(world))
        events->currentSelectedGameObject = &b->game_object();
  } else if (auto* s = dynamic_cast<Joystick*>(target)) {
    s->BeginDrag(pointer);
  }
  // Stored even when nothing was hit, and before DragTo, which looks the press up. That first drag
  // makes a press away from the middle deflect the stick at once.
  presses_[pointer] = press;
  DragTo(world, pointer, at);
}

void UiSystem::DragTo(World& world, int pointer, Vec2 at) {
  auto it = presses_.find(pointer);
  if (it == presses_.end()) return;
  auto* s = dynamic_cast<Joystick*>(it->second.owner.get());
  // The stick may have been let go by deactivation or taken over by a second finger; the older
  // press then no longer moves it.
  if (!s || s->pointer() != pointer) return;
  if (const StickPlace* p = PlaceOf(world, s)) s->DragTo(at, p->middle, p->radius_pixels);
}

void UiSystem::Release(World& world, int pointer, Vec2 at, bool click) {
  auto it = presses_.find(pointer);
  if (it == presses_.end()) return;
  Component* owner = it->second.owner.get();
  presses_.erase(it);
  if (auto* s = dynamic_cast<Joystick*>(owner)) {
    // Likewise, a finger that has lost the stick must not end the other finger's drag.
    if (s->pointer() == pointer) s->EndDrag();
  } else if (auto* b = dynamic_cast<Button*>(owner)) {
    b->set_pressed(false);
    // A click needs the release to land on the button that was pressed; sliding off it cancels.
    if (click && Pick(world, at) == b) {
      const std::string& name = b->game_object().name();
      // Recorded before Click, whose handler may change the scene. The flag tells whether looking
      // up the name finds this very button, which fails when another object of that name is found
      // instead.
      pointer_clicks_.push_back({name, world.FindByName(name) == &b->game_object(), at});
      b->Click();
      Invalidate();  // the click may have changed the UI
    }
  }
}

void UiSystem::FrameUpdate(World& world, float dt) {
  const Input& input = world.input();
  pointer_clicks_.clear();
  // Laid out once a frame, when something asks: a press or the hover (every canvas), or the
  // on-screen sticks (only the canvases that hold one). A frame without either lays out nothing.
  Invalidate();

  for (const Touch& t : input.touches) {
    switch (t.phase) {
      case Touch::Phase::Began:
        PressAt(world, t.finger_id, t.position);
        break;
      case Touch::Phase::Moved:
      case Touch::Phase::Stationary:
        DragTo(world, t.finger_id, t.position);
        break;
      case Touch::Phase::Ended:
        Release(world, t.finger_id, t.position, true);
        break;
      case Touch::Phase::Canceled:
        Release(world, t.finger_id, t.position, false);
        break;
    }
  }
  // Down, held, up: in this order a press and release reported in the same frame still make a
  // click.
  if (input.GetMouseButtonDown()) PressAt(world, kMousePointer, input.mouse_position);
  if (input.GetMouseButton()) DragTo(world, kMousePointer, input.mouse_position);
  if (input.GetMouseButtonUp()) Release(world, kMousePointer, input.mouse_position, true);

  // Presses whose pointer has gone without an end (a lost window focus) let go without a click.
  for (auto it = presses_.begin(); it != presses_.end();) {
    const int id = it->first;
    const bool alive = id == kMousePointer ? input.GetMouseButton()
                                           : std::any_of(input.touches.begin(), input.touches.end(),
                                                         [id](const Touch& t) { return t.finger_id == id; });
    // Advanced first, because Release erases this entry and would invalidate the iterator.
    ++it;
    if (!alive) Release(world, id, {0, 0}, false);
  }

  for (const std::string& name : input.pressed_buttons()) {
    GameObject* o = world.FindByName(name);
    Button* b = o ? o->Get<Button>() : nullptr;
    if (!b) {
      LogWarning("UI: no active button named \"" + name + "\"");
      continue;
    }
    // Clicked directly: no pressed state, no selection and no entry in pointer_clicks_.
    b->Click();
    Invalidate();
  }

  // Hover: only a mouse player has a pointer that stays somewhere.
  Button* now = input.last_device() == InputDevice::KeyboardMouse
                    ? dynamic_cast<Button*>(Pick(world, input.mouse_position))
                    : nullptr;
  // With another device in use `now` is null, so this also clears a hover the mouse left behind.
  if (Button* was = hovered(); was != now) {
    if (was) was->set_hovered(false);
    hovered_ = now;
  }
  if (now) now->set_hovered(true);
  // Last, so the knobs show this frame's drags and device values. Inactive sticks are skipped
  // before PlaceOf, so they alone cause no layout.
  for (Joystick* s : sticks_) {
    if (!s->game_object().active_in_hierarchy()) continue;
    if (const StickPlace* p = PlaceOf(world, s)) s->PlaceHandle(p->radius_canvas);
  }
}

}  // namespace emberfall
