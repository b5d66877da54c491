#include "combat/laser.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"

namespace emberfall {

void LasserBullet::Fields(FieldList& f) {
  f.Add("distanceLasser", distanceLasser, kDistanceRange);
  f.Add("linerenderer", linerenderer);
  f.Add("firepoint", firepoint);
}

void Laser::Fields(FieldList& f) {
  f.Add("defDistanceRay", defDistanceRay, kDistanceRange);
  f.Add("laserFirePoint", laserFirePoint);
  f.Add("m_lineRenderer", m_lineRenderer);
}

void Laser::ShootLaser() {
  GameObject* self = m_transform.get();
  GameObject* point = laserFirePoint.get();
  PhysicsWorld* physics = world().system<PhysicsWorld>();
  if (!self || !point || !physics) return;
  const Vec2 up = ToVec2(self->transform().up());
  const Vec2 from = ToVec2(point->transform().position());
  // The far end is measured from the fire point: the up axis times the length alone would end
  // the beam near the world's origin, wherever the emitter stands.
  const Vec2 far = from + ToVec2(point->transform().up()) * defDistanceRay;
  if (physics->Raycast(ToVec2(self->transform().position()), up)) {
    if (auto hit = physics->Raycast(from, up)) {
      Draw2DRay(from, hit->point);
      return;
    }
  }
  // Nothing ahead (or only behind the fire point): the beam runs its full length.
  Draw2DRay(from, far);
}

void Laser::Draw2DRay(Vec2 start, Vec2 end) {
  LineRenderer* line = m_lineRenderer.get();
  if (!line) return;
  line->SetPosition(0, {start.x, start.y, 0});
  line->SetPosition(1, {end.x, end.y, 0});
}

void LasserBullet::OnFrame() {
  const Input& input = world().input();
  if (input.GetButtonDown("Fire1")) EnableLaser();
  if (input.GetButton("Fire1")) UpdateLaser();
  if (input.GetButtonUp("Fire1")) DisableLaser();
}

void LasserBullet::EnableLaser() {
  if (LineRenderer* line = linerenderer.get()) line->enabled = true;
}

void LasserBullet::UpdateLaser() {
  LineRenderer* line = linerenderer.get();
  GameObject* point = firepoint.get();
  if (!line || !point) return;
  // Both ends in world units, the far one measured from the fire point (see Laser::ShootLaser).
  const Vec3 from = point->transform().position();
  line->SetPosition(0, from);
  line->SetPosition(1, from + point->transform().up() * distanceLasser);
}

void LasserBullet::DisableLaser() {
  if (LineRenderer* line = linerenderer.get()) line->enabled = false;
}

}  // namespace emberfall
