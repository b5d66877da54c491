/*
 * Splits each stick between two steps: OnFrame() records where the press began (pointA), where it
 * is now (pointB) and whether a drag is on (touchStart), and OnPhysics() turns pointB - pointA
 * into movement of the player and an offset of the knob. Both points must go through the same
 * camera mapping, since only their difference is used.
 */
#include "presentation/movement_joystick.h"

#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {
namespace {

void ShowSprites(const Handle<GameObject>& a, const Handle<GameObject>& b, bool shown) {
  for (const Handle<GameObject>* o : {&a, &b})
    if (*o)
      if (auto* sprite = (*o)->Get<SpriteRenderer>()) sprite->enabled = shown;
}

// Caps a drag at length 1 and keeps shorter ones, so a small drag moves slowly: (3, 4) becomes
// (0.6, 0.8), while (0.3, 0.4) stays. A zero vector never reaches the division.
Vec2 Shortened(Vec2 v) {
  float length = glm::length(v);
  return length > 1 ? v / length : v;
}

/// Moves `target` by `by` in its own axes (z = 0).
void MoveInOwnAxes(GameObject& target, Vec2 by) {
  Transform& t = target.transform();
  t.set_position(t.position() + t.rotation() * Vec3(by.x, by.y, 0));
}

// The knob is placed relative to where the base is now, so callers move the base first.
void PlaceKnob(const Handle<GameObject>& knob, const Handle<GameObject>& base, Vec2 offset) {
  if (!knob || !base) return;
  Vec3 b = base->transform().position();
  knob->transform().set_position({b.x + offset.x, b.y + offset.y, 0});
}

}  // namespace

Vec2 StickMappedPoint(World& world, Vec2 pixels) {
  Camera* cam = Camera::Main(world);
  if (!cam) return pixels;
  float z = cam->game_object().transform().position().z;
  return ToVec2(cam->WorldToScreenPoint({pixels.x, pixels.y, z}, world.input().screen_size));
}

Vec3 StickWorldPoint(World& world, Vec2 pixels) {
  Camera* cam = Camera::Main(world);
  if (!cam) return {pixels.x, pixels.y, 0};
  float z = cam->game_object().transform().position().z;
  Vec3 w = cam->ScreenToWorldPoint({pixels.x, pixels.y, z}, world.input().screen_size);
  return {w.x, w.y, 0};
}

void movementJoystick::Fields(FieldList& f) {
  f.Add("player", player);
  f.Add("speed", speed);
  f.Add("bulletPrefab", bulletPrefab);
  f.Add("circle", circle);
  f.Add("outerCircle", outerCircle);
  f.Add("pointA", pointA);
  f.Add("pointB", pointB);
  f.Add("pointC", pointC);
  f.Add("startingPoint", startingPoint);
  f.Add("leftTouch", leftTouch);
  f.Add("touchStart", touchStart);
}

void movementJoystick::OnFrame() {
  const Input& in = world().input();
  const int half = static_cast<int>(in.screen_size.x) / 2;
  for (size_t i = 0; i < in.touches.size(); ++i) {
    const Touch& t = in.touches[i];
    if (t.phase == Touch::Phase::Began) {
      // Skipped before its finger is recorded, so a touch on the right cannot take over the stick.
      // On a screen 1001 pixels wide half is 500, and x = 500 still counts as left.
      if (t.position.x > half) {
        LogInfo("anu");
        continue;
      }
      leftTouch = t.finger_id;
      pointA = StickMappedPoint(world(), t.position);
      if (outerCircle) outerCircle->transform().set_position(StickWorldPoint(world(), t.position));
      PlaceKnob(circle, outerCircle, {0, 0});
      ShowSprites(circle, outerCircle, true);
    } else if (t.phase == Touch::Phase::Moved && t.finger_id == leftTouch) {
      // Steering begins with the first move, not with the press, so a tap that stays still moves
      // nothing.
      pointB = StickMappedPoint(world(), t.position);
      touchStart = true;
    } else if (t.phase == Touch::Phase::Ended && t.finger_id == leftTouch) {
      leftTouch = kNoFinger;
      touchStart = false;
      PlaceKnob(circle, outerCircle, {0, 0});
      ShowSprites(circle, outerCircle, false);
    }
  }
}

void movementJoystick::OnPhysics() {
  if (!touchStart) return;
  Vec2 direction = Shortened(pointB - pointA);
  // At the default speed of 15 a full drag moves the player 15 * 0.5 = 7.5 units per second.
  if (player) MoveInOwnAxes(*player, direction * (speed * 0.5f) * world().clock().delta);
  PlaceKnob(circle, outerCircle, direction * 3.0f);
  char line[64];
  std::snprintf(line, sizeof line, "(%.2f, %.2f)", direction.x, direction.y);
  LogInfo(line);
}

void movementControler::Fields(FieldList& f) {
  f.Add("player", player);
  f.Add("speed", speed);
  f.Add("touchStart", touchStart);
  f.Add("pointA", pointA);
  f.Add("pointB", pointB);
  f.Add("circle", circle);
  f.Add("outerCircle", outerCircle);
}

void movementControler::OnFrame() {
  const Input& in = world().input();
  // When the button goes down, pointA here and pointB below come from the same position, so a drag
  // starts with a zero direction.
  if (in.GetMouseButtonDown()) {
    pointA = StickMappedPoint(world(), in.mouse_position);
    if (outerCircle) outerCircle->transform().set_position(StickWorldPoint(world(), in.mouse_position));
    PlaceKnob(circle, outerCircle, {0, 0});
    ShowSprites(circle, outerCircle, true);
  }
  if (in.GetMouseButton()) {
    touchStart = true;
    pointB = StickMappedPoint(world(), in.mouse_position);
  } else {
    touchStart = false;
  }
}

void movementControler::OnPhysics() {
  if (touchStart) {
    Vec2 direction = Shortened(pointB - pointA);
    if (player) MoveInOwnAxes(*player, direction * speed * world().clock().delta);
    PlaceKnob(circle, outerCircle, direction);
  } else {
    // Hiding and recentring are done here rather than on release, so they repeat in each physics
    // step without a press.
    ShowSprites(circle, outerCircle, false);
    PlaceKnob(circle, outerCircle, {0, 0});
  }
}

}  // namespace emberfall
