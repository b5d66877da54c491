/*
 * Reads one stick value from a pointer's drag or, without one, from a device, and moves the knob
 * to it. The stick registers with the UI system while attached, which then starts, feeds and ends
 * the drag. Both sources pass through Shape: a drag when the pointer moves, a device when the
 * value is read.
 */
#include "platform/ui/joystick.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace emberfall {

void Joystick::Fields(FieldList& f) {
  static const char* const kRoles[] = {"none", "move", "fire"};
  f.AddChoice("role", role, kRoles);
  f.Add("radius", radius);
  f.Add("deadZone", deadZone);
  f.Add("snapX", snapX);
  f.Add("snapY", snapY);
  f.Add("handle", handle);
  f.Add("handleRange", handleRange);
}

Joystick::~Joystick() {
  if (ui_) ui_->Remove(*this);
}

void Joystick::OnAttach() {
  if ((ui_ = world().system<UiSystem>())) ui_->Add(*this);
}

void Joystick::OnDetach() {
  if (ui_) ui_->Remove(*this);
  // Cleared so that the destructor does not remove the stick a second time.
  ui_ = nullptr;
  EndDrag();
}

void Joystick::OnActiveChanged(bool active) {
  if (!active) EndDrag();
}

Vec2 Joystick::Shape(Vec2 v) const {
  const float len = glm::length(v);
  if (len > 1) v /= len;
  // The zero test matters when deadZone is 0: with snapX a centred stick would otherwise read -1.
  if (len < deadZone || len <= 0) return {0, 0};
  if (snapX || snapY) {
    // Eight directions: an axis reads 0 within 22.5 degrees of the other axis.
    const float angle = std::atan2(std::abs(v.y), std::abs(v.x)) * kRadToDeg;  // 0..90 from x
    // For example (0.9, 0.2) lies 12.5 degrees from x, so with both axes snapped it reads (1, 0).
    if (snapX) v.x = angle > 67.5f ? 0.0f : (v.x > 0 ? 1.0f : -1.0f);
    if (snapY) v.y = angle < 22.5f ? 0.0f : (v.y > 0 ? 1.0f : -1.0f);
  }
  return v;
}

Vec2 Joystick::Value() const {
  if (dragging()) return drag_;
  if (role == Role::None) return {0, 0};
  const Input& input = game_object().world().input();
  return Shape(input.stick(role == Role::Fire ? StickRole::Fire : StickRole::Move));
}

void Joystick::DragTo(Vec2 screen, Vec2 middle, float radius_pixels) {
  drag_ = radius_pixels > 0 ? Shape((screen - middle) / radius_pixels) : Vec2(0, 0);
}

void Joystick::PlaceHandle(float radius_canvas) {
  if (UiRect* h = handle.get()) h->anchoredPosition = Value() * radius_canvas * handleRange;
}

}  // namespace emberfall
