#pragma once
// Particles: emitted over time and in bursts from a cone or a circle, moving in a straight line
// (with optional gravity) until their lifetime runs out. Particles may collide with the
// physics layer's colliders: each hit is reported to the behaviours on the emitter's object as
// Behaviour::OnParticleHit with the scene object hit.
//
// Simulation runs after the late frame ticks with the scaled frame delta, so a pause (time
// scale 0) freezes particles and their hits.

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/render/drawable.h"
#include "platform/render/texture_cache.h"

namespace emberfall {

class Random;

/// `count` particles at once, `time` seconds into each emission cycle.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  void Fields(FieldList& f) {
    f.Add("time", time, kSecondsRange);
    f.Add("count", count, kCountRange);
  }
};

class ParticleEmitter : public Drawable {
 public:
  /// Seconds of one emission cycle; a looping emitter starts the next cycle at once.
  float duration = 5;
  bool loop = true;
  /// Plays when the emitter enters the scene active, or its object is activated.
  bool playOnAwake = true;
  /// Seconds a particle lives.
  float startLifetime = 5;
  /// World units per second, and the diameter of a particle in world units.
  float startSpeed = 5;
  float startSize = 1;
  Color startColor;
  /// Multiplies the colour over a particle's life (0 born, 1 dying); empty: no change.
  Gradient colorOverLifetime;
  /// A particle's size at the end of its life, as a factor of its start size.
  float endSize = 1;
  /// Multiples of 9.81 world units per second squared, pulling towards -y.
  float gravityModifier = 0;
  /// "cone": from a segment `radius` wide across the object's up axis, heading up to `angle`
  /// degrees either side of it. "circle": from inside a circle of `radius`, heading outwards.
  enum class Shape { Cone, Circle };
  Shape shape = Shape::Cone;
  float angle = 25;
  float radius = 1;
  /// Particles per second, and bursts per cycle.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  /// No more particles than this are alive at once; emission beyond it is dropped.
  int maxParticles = 1000;
  /// "local": particles move with the object; "world": once emitted they stay in the world.
  enum class Space { Local, World };
  Space simulationSpace = Space::Local;
  /// Particles hit colliders of objects whose layer is in `collidesWith` (a bit mask of layers
  /// 0..31; -1 all), report the hit, and die of it when `killOnHit`.
  bool collision = false;
  int collidesWith = -1;
  bool killOnHit = true;
  /// Drawn for each particle; empty: a soft round dot.
  Sprite sprite;

  ParticleEmitter() { simulates_ = true; }
  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnActiveChanged(bool active) override;

  /// Starts a new emission cycle from its beginning (particles alive stay).
  void Play();
  /// Ends emission; particles alive live out their lifetime.
  void Stop();
  /// Removes every particle at once.
  void Clear() { particles_.clear(); }
  /// Emits `count` particles now, playing or not (still capped by `maxParticles`).
  void Emit(int count);
  /// True from Play until Stop, or until a cycle that does not loop has ended and its last
  /// particle has died.
  bool isPlaying() const { return playing_; }
  /// True while particles are being emitted.
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Particles emitted since the emitter entered the scene.
  long emittedCount() const { return emitted_; }

  void Simulate(float dt) override;
  void Draw(const RenderContext& context) override;
  /// Rasterises the sprite at the size Draw takes it at.
  void Prepare(const RenderContext& context) override;

 private:
  /// The side of the square raster the sprite is drawn from with this view.
  int RasterSize(const RenderContext& context) const;
  struct Particle {
    Vec3 position;  // local or world units, as `simulationSpace` says
    Vec3 velocity;
    float age;
    float lifetime;
  };
  bool WorldSpace() const { return simulationSpace == Space::World; }
  Random& random();
  /// Emits what the cycle owes for the time span [from, to) of the cycle.
  void EmitSpan(float from, float to);
  Vec3 ToWorld(Vec3 p) const;

  std::vector<Particle> particles_;  // in emission order, drawn oldest first
  bool playing_ = false;
  bool emitting_ = false;
  float cycle_time_ = 0;
  double rate_debt_ = 0;  // fractional particles owed by the rate
  long emitted_ = 0;
  TextureCache::Memo memo_;
};

class GameObject;
class World;
/// The physics layer's answer for one moving particle: the object of the first solid collider
/// on the segment from `from` to `to` whose layer is in `layer_mask`, or nullptr. Triggers are
/// passed through.
GameObject* CastParticle(World& world, Vec2 from, Vec2 to, int layer_mask);

}  // namespace emberfall
