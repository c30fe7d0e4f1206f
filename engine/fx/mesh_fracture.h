// Shattering scene objects: Shatter hides an object and throws out small boxes in its colours
// from where it stood; they fly apart, fall and are removed after a few seconds. The pieces are
// rigid bodies with box colliders, so they land on and bounce off whatever the scene's colliders
// are; with usePhysics off they fly a simple ballistic path instead and bounce on groundHeight.
// The object's bounding box is cut into a grid of cells and each piece starts in its own cell,
// so pieces never start inside each other. One per engine (Instance()); the pieces move with game
// time, so a paused game holds them in the air.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::fx {

struct FractureSettings {
  int minPieces = 8;       // for small objects
  int maxPieces = 16;      // for objects of a cubic metre or more
  float lifetime = 3;      // seconds until a piece is removed; it shrinks away over the last 0.4 s
  float speed = 3.5f;      // outward speed, metres per second
  float lift = 2.5f;       // upward speed added
  float pieceMass = 0.2f;  // kilograms (physics)
  bool usePhysics = true;
  // Without physics:
  float gravity = 9.81f;
  float groundHeight = 0;  // pieces bounce here (or at the object's own bottom, if lower)
  float bounce = 0.3f;     // share of the falling speed kept on a bounce
};

class MeshFracture : public EngineModule {
 public:
  explicit MeshFracture(Engine& engine);
  ~MeshFracture() override;
  MeshFracture(const MeshFracture&) = delete;
  MeshFracture& operator=(const MeshFracture&) = delete;

  // The running engine's one (created on first use). Needs a current engine.
  static MeshFracture& Instance();

  // Hides `object` (SetActive(false)) and spawns the pieces. Returns how many; 0 (with a
  // warning) for a null object or one that is not active in the hierarchy.
  int Shatter(SceneObject* object);

  FractureSettings& settings() { return settings_; }
  // Pieces still flying.
  int live_pieces() const;
  // The pieces' scene objects, for tests and effects that follow them.
  void LivePieces(std::vector<SceneObject*>& out) const;

  // Moves the pieces by `dt` game seconds; the module's hook calls it every frame.
  void Step(float dt);

 private:
  struct Piece {
    Ref<SceneObject> object;
    Vec3 velocity;
    Vec3 spin;  // radians per second about each world axis
    Vec3 size;
    float ground;
    float age;
    bool physical;
  };

  float Random(float lo, float hi);
  void MoveBallistic(Piece& piece, Transform& t, float dt);

  Engine& engine_;
  FractureSettings settings_;
  std::vector<Piece> pieces_;
  std::vector<int> cells_;  // scratch: the grid cells in random order
  std::minstd_rand random_{0x5ab1e};
  int hook_ = 0;
};

MeshFracture& GetFracture();

}  // namespace engine::fx
