#pragma once
// Laser lines that deal no damage: `Laser` draws from a fire point along its own up axis to
// the first thing a ray hits; `LasserBullet` shows a straight line while "Fire1" is held. Both
// draw in world units; a line that meets nothing runs its length on from the fire point.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class LineRenderer;

class Laser : public Behaviour {
 public:
  float defDistanceRay = 30;  // length of the beam when its ray hits nothing
  Handle<GameObject> laserFirePoint;
  Handle<LineRenderer> m_lineRenderer;
  Handle<GameObject> m_transform;

  void Fields(FieldList& f) override;
  void OnCreate() override { m_transform = &game_object(); }
  void OnFrame() override { ShootLaser(); }

  void ShootLaser();
  void Draw2DRay(Vec2 start, Vec2 end);
};

class LasserBullet : public Behaviour {
 public:
  float distanceLasser = 0;  // length of the line
  Handle<LineRenderer> linerenderer;
  Handle<GameObject> firepoint;

  void Fields(FieldList& f) override;
  void OnStart() override { DisableLaser(); }
  void OnFrame() override;

  void EnableLaser();
  void UpdateLaser();
  void DisableLaser();
};

}  // namespace emberfall
