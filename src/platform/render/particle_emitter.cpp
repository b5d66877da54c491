/*
 * Simulates and draws one emitter's particles, all held in a single vector. Simulate moves, ages
 * and collides the living ones, then emits what the cycle owes, and reports hits last, so a new
 * particle first moves in the following step. Play and Stop only set the flags and counters that
 * Simulate reads. Draw and Prepare both size the sprite through RasterSize, so what is prepared
 * matches what is drawn.
 */
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"

namespace emberfall {

GameObject* CastParticle(World& world, Vec2 from, Vec2 to, int layer_mask) {
  PhysicsWorld* physics = world.system<PhysicsWorld>();
  const float length = glm::length(to - from);
  // Written as a negation so that a NaN length is turned away along with a zero one.
  if (!physics || !(length > 0)) return nullptr;
  // Particles pass through triggers whatever the world's query setting says.
  const auto hit =
      physics->Raycast(from, to - from, length, static_cast<uint32_t>(layer_mask), QueryTriggers::kIgnore);
  return hit ? &hit->collider->game_object() : nullptr;
}

void ParticleEmitter::Fields(FieldList& f) {
  f.Add("duration", duration, kSecondsRange);
  f.Add("loop", loop);
  f.Add("playOnAwake", playOnAwake);
  f.Add("startLifetime", startLifetime, kSecondsRange);
  f.Add("startSpeed", startSpeed, kSpeedRange);
  f.Add("startSize", startSize, kDistanceRange);
  f.Add("startColor", startColor);
  f.Add("colorOverLifetime", colorOverLifetime);
  f.Add("endSize", endSize, kDistanceRange);
  f.Add("gravityModifier", gravityModifier);
  // Both lists follow the order of the enumerators in Shape and Space.
  static const char* const kShapes[] = {"cone", "circle"};
  static const char* const kSpaces[] = {"local", "world"};
  f.AddChoice("shape", shape, kShapes);
  f.Add("angle", angle);
  f.Add("radius", radius, kDistanceRange);
  f.Add("rateOverTime", rateOverTime, kRateRange);
  f.AddStructs("bursts", bursts);
  f.Add("maxParticles", maxParticles, kCountRange);
  f.AddChoice("simulationSpace", simulationSpace, kSpaces);
  f.Add("collision", collision);
  f.Add("collidesWith", collidesWith);
  f.Add("killOnHit", killOnHit);
  f.Add("sprite", sprite);
  AddDrawFields(f);
}

void ParticleEmitter::OnAttach() {
  Drawable::OnAttach();
  // An object that joins inactive is started later, by OnActiveChanged.
  if (playOnAwake && game_object().active_in_hierarchy()) Play();
}

void ParticleEmitter::OnActiveChanged(bool active) {
  if (!active) {
    Stop();
    Clear();
  } else if (playOnAwake) {
    Play();
  }
}

// Bursts already fired in the old cycle become due again, since cycle_time_ returns to 0.
void ParticleEmitter::Play() {
  playing_ = emitting_ = true;
  cycle_time_ = 0;
  rate_debt_ = 0;
}

void ParticleEmitter::Stop() { playing_ = emitting_ = false; }

Random& ParticleEmitter::random() {
  // Effects draw from the renderer's own generator, so that they never change the game's
  // random sequence; without a renderer nothing is simulated, but Emit still works.
  static Random fallback(7);
  return renderer() ? renderer()->effects_random() : fallback;
}

// Local particles go through the object's present transform on each call, which is what makes them
// move with it.
Vec3 ParticleEmitter::ToWorld(Vec3 p) const {
  return WorldSpace() ? p : game_object().transform().TransformPoint(p);
}

void ParticleEmitter::Emit(int count) {
  const Transform& t = game_object().transform();
  Random& rng = random();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vec2 offset, heading;
    if (shape == Shape::Circle) {
      offset = rng.InsideUnitCircle() * radius;
      const float len = glm::length(offset);
      // Too close to the centre an offset has no usable direction, so a random one is drawn
      // instead of dividing by almost zero.
      if (len > 1e-6f) {
        heading = offset / len;
      } else {
        const float a = rng.Range(0.0f, 360.0f) * kDegToRad;
        heading = {std::cos(a), std::sin(a)};
      }
    } else {
      offset = {rng.Range(-radius, radius), 0};
      const float a = rng.Range(-angle, angle) * kDegToRad;
      heading = {-std::sin(a), std::cos(a)};  // the up axis turned by a
    }
    Particle p;
    p.position = Vec3(offset, 0);
    p.velocity = Vec3(heading * startSpeed, 0);
    // The velocity is a direction, so it is only rotated; the object's position must not be added
    // to it.
    if (WorldSpace()) {
      p.position = t.TransformPoint(p.position);
      p.velocity = t.rotation() * p.velocity;
    }
    p.age = 0;
    p.lifetime = startLifetime;
    particles_.push_back(p);
    ++emitted_;
  }
}

// The span is half-open, so a burst that falls on the boundary between two frames fires once, in
// the later one.
void ParticleEmitter::EmitSpan(float from, float to) {
  int count = 0;
  for (const ParticleBurst& b : bursts)
    if (b.time >= from && b.time < to) count += b.count;
  // At 10 per second and steps of 0.016 s the debt grows by 0.16: the seventh step reaches 1.12,
  // emits one particle and keeps 0.12.
  rate_debt_ += static_cast<double>(rateOverTime) * (to - from);
  // The small allowance lets a sum that rounding left just under a whole number count as whole;
  // the max below then keeps the debt from going negative.
  const double whole = std::floor(rate_debt_ + 1e-6);
  rate_debt_ = std::max(0.0, rate_debt_ - whole);
  Emit(count + static_cast<int>(whole));
}

void ParticleEmitter::Simulate(float dt) {
  if (!game_object().active_in_hierarchy() || dt <= 0) return;

  // Move and age what is alive; hits are reported once the list is settled, since a hit
  // handler may well play, stop or clear this very emitter.
  std::vector<Handle<GameObject>> hits;
  const float fall = gravityModifier * 9.81f * dt;
  const int mask = collidesWith;
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    // Works on a copy and writes survivors back from the front, which removes the dead in one pass
    // and keeps emission order.
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    const Vec3 before = p.position;
    // Acts in the simulation space: for local particles the pull is along the object's own -y.
    p.velocity.y -= fall;
    p.position += p.velocity * dt;
    if (collision) {
      const Vec3 a = ToWorld(before), b = ToWorld(p.position);
      if (GameObject* other = CastParticle(world(), {a.x, a.y}, {b.x, b.y}, mask)) {
        // Kept as a handle because an earlier hit's handler may destroy this object before its
        // turn comes.
        hits.emplace_back(other);
        if (killOnHit) continue;
      }
    }
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  if (emitting_) {
    const float end = cycle_time_ + dt;
    if (end < duration) {
      EmitSpan(cycle_time_, end);
      cycle_time_ = end;
    } else {
      // A step across the cycle's end is split: with duration 5, cycle time 4.9 and dt 0.2, it
      // emits for [4.9, 5) and then for [0, 0.1).
      EmitSpan(cycle_time_, duration);
      if (loop && duration > 0) {
        // The remainder keeps cycle_time_ below duration even when a step is longer than a whole
        // cycle.
        cycle_time_ = std::fmod(end - duration, duration);
        EmitSpan(0, cycle_time_);
      } else {
        emitting_ = false;
      }
    }
  }
  // A cycle that does not loop counts as playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;

  GameObject& self = game_object();
  for (const Handle<GameObject>& h : hits) {
    GameObject* other = h.get();
    if (!other || other->destroy_requested() || self.destroy_requested()) continue;
    // Walked by index with the size read again each time, since a handler may add components to
    // this object.
    for (size_t i = 0; i < self.components().size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(self.components()[i].get()); b && b->IsLive())
        b->OnParticleHit(*other);
  }
}

int ParticleEmitter::RasterSize(const RenderContext& ctx) const {
  // One raster per emitter at its largest size; smaller particles are scaled down by the copy.
  const float largest = startSize * std::max(1.0f, endSize) * ctx.pixels_per_unit;
  // Doubling from 8 up to 512 means small changes of zoom mostly keep the same raster: 100 pixels
  // takes 128, and so does 120.
  int raster = 8;
  while (raster < largest && raster < 512) raster *= 2;
  return raster;
}

void ParticleEmitter::Prepare(const RenderContext& ctx) {
  // Without particles now it draws nothing this frame.
  if (sprite)
    ctx.textures->PrepareSprite(sprite.name, RasterSize(ctx), RasterSize(ctx),
                                ctx.prepare_soon || particles_.empty());
}

void ParticleEmitter::Draw(const RenderContext& ctx) {
  if (particles_.empty()) return;
  const int raster = RasterSize(ctx);
  const TextureCache::Texture tex =
      sprite ? ctx.textures->Sprite(sprite.name, raster, raster, &memo_) : ctx.textures->Dot();
  if (!tex.texture) return;
  const float aspect = static_cast<float>(tex.width) / static_cast<float>(std::max(tex.height, 1));
  const bool fade = !colorOverLifetime.keys.empty();
  for (const Particle& p : particles_) {
    const float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
    // Blends linearly from startSize to startSize * endSize: with endSize 0.5, a particle halfway
    // through its life has 0.75 of its start size.
    const float size = startSize * (1 + (endSize - 1) * life) * ctx.pixels_per_unit;
    if (size < 0.5f) continue;
    const Vec2 c = ctx.ToPixel(ToWorld(p.position));
    // `size` is the longer side.
    const float w = aspect >= 1 ? size : size * aspect, h = aspect >= 1 ? size / aspect : size;
    if (c.x + w < 0 || c.y + h < 0 || c.x - w > ctx.target_size.x || c.y - h > ctx.target_size.y) continue;
    Color color = startColor;
    if (fade) {
      const Color k = colorOverLifetime.Evaluate(life);
      color = {color.r * k.r, color.g * k.g, color.b * k.b, color.a * k.a};
    }
    DrawTexture(ctx, tex.texture, nullptr, {c.x - w * 0.5f, c.y - h * 0.5f, w, h}, 0, false, false, color);
  }
}

}  // namespace emberfall
