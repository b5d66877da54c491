#pragma once
// Enemies that find their way around obstacles through the path service (platform/nav/path_grid.h):
// the path-following enemy with health and kill credit, a force-steered path walker of our own,
// a holder of a follower reference, and a patroller that walks between random points of a box
// around where it started.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/nav/path_grid.h"

namespace emberfall {

class Body;
class Enemy2;
class HealthBar;

/// The path-following enemy. The follower on its own object walks it to the destination set in
/// the data; this behaviour lets the follower move only while the player is nearer than
/// `mengejarPadaJarak` (top speed 11, else 0) and turns the body toward the player on every
/// physics step, at any distance. Dies once, crediting a kill unless lava touched it, and
/// removes its own object (it never despawns by distance).
class EnemyPatchfinder : public Behaviour {
 public:
  static constexpr float kChaseSpeed = 11;

  int maxHealth = 100;
  int currentHealth = 0;
  Handle<GameObject> deathEffect;
  Handle<HealthBar> healthBar;
  Handle<Body> rb;
  bool die = false;
  float mengejarPadaJarak = 25;  // chase range
  Handle<Enemy2> enemy2;         // taken at the start step, unused
  Handle<PathFollower> aipath;
  Handle<GameObject> player;
  bool deathByLava = false;
  Handle<GameObject> textDamage2;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysics() override;

  /// One hit: critical roll, damage number, health bar; dies at 0 (once).
  void TakeDamage(int damage);

 private:
  void Die();
};

/// A crawler's bite: a trigger on the crawler (or a child of it) that hurts the player it
/// touches by `damage`, at most once every `biteInterval` seconds of the game clock, with the
/// drill's hit sound and a hit effect.
class EnemyBite : public Behaviour {
 public:
  int damage = 10;
  float biteInterval = 0.8f;
  Handle<GameObject> hitEffect;
  /// Seconds until the next bite may land.
  float cooldown = 0;

  void Fields(FieldList& f) override;
  void OnFrame() override;
  void OnTriggerStay(Collider& other) override;
};

/// Asks for a path to `target` at once and then every 0.5 s (only when the last request is
/// answered) and pushes its body along the waypoints with forces. A path with the error flag is
/// ignored: the one before stays in use. A path without waypoints counts as finished.
class EnemyAI : public Behaviour {
 public:
  static constexpr float kRepathInterval = 0.5f;

  Handle<GameObject> target;
  float speed = 200;
  float nextWaypointDistance = 3;
  /// The last path received without error; has_path is false before the first.
  Path path;
  bool has_path = false;
  int currentWaypoint = 0;
  Handle<PathRequester> seeker;
  Handle<Body> rb;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnPhysics() override;

  void UpdatePath();
  void OnPathComplete(const Path& p);
};

/// Holds a reference to a path follower; does nothing.
class EnemyGFX : public Behaviour {
 public:
  Handle<PathFollower> aiPath;
  void Fields(FieldList& f) override { f.Add("aiPath", aiPath); }
};

/// Walks to `moveSpot` at `speed`, waits `startWaitTime` there, then picks a new random point of
/// the box [startposX - minX, startposX + maxX] x [startposY - minY, startposY + maxY]; the box
/// stays centred on the start point. Touching anything solid but the player picks a new point at
/// once.
class EnemyPatrol : public Behaviour {
 public:
  float speed = 0;
  float waitTime = 0;
  float startWaitTime = 0;
  Handle<GameObject> moveSpot;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  float startposX = 0, startposY = 0;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnCollisionStay(Collider& other) override;

 private:
  void NewTarget();
};

}  // namespace emberfall
