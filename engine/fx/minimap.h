// The minimap: a top-down orthographic view of the scene in a corner of the screen, with the
// route to the current destination, markers and an arrow for the player.
//
//   MinimapCamera   on the player (one on the walking player, one on the car): hovers `height`
//                   metres above its object looking straight down, north (+z) up or turning
//                   with the object's heading.
//   MinimapMarker   a coloured disc (or square) on the minimap only, at its object.
//   MinimapRoute    start and destination objects and an optional road graph; Path() is the
//                   polyline the minimap draws.
//   MinimapDisplay  the corner rectangle; draws, as an overlay pass of the scene renderer, the
//                   background, the scene from its camera, the route, the markers and the arrow.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::render {
class SceneRenderer;
struct FrameContext;
}  // namespace engine::render

namespace engine::fx {

class MinimapModule;

class MinimapCamera : public Component {
  SW_COMPONENT(MinimapCamera)

  float height = 40;              // metres above its object
  float orthographicSize = 30;    // half the view's height, metres
  bool rotateWithTarget = false;  // false: north (+z) is up
  int cullingMask = -1;           // object layers drawn (bit n for layer n)

  // Where the view looks from, and the world direction shown at the top of the minimap.
  Vec3 Eye() const;
  Vec3 ScreenUp() const;
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  float HalfHeight() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("height", height);
    v("orthographicSize", orthographicSize);
    v("rotateWithTarget", rotateWithTarget);
    v("cullingMask", cullingMask);
  }

 private:
  friend class MinimapModule;
  MinimapModule* registered_with_ = nullptr;
};

class MinimapMarker : public Component {
  SW_COMPONENT(MinimapMarker)

  Color color{1.0f, 0.25f, 0.2f, 1};
  float size = 4;     // metres across
  bool round = true;  // a disc; false: a square

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("color", color);
    v("size", size);
    v("round", round);
  }

 private:
  friend class MinimapModule;
  MinimapModule* registered_with_ = nullptr;
};

class MinimapRoute : public Component {
  SW_COMPONENT(MinimapRoute)

  Ref<SceneObject> startPoint;
  Ref<SceneObject> destinationPoint;
  Color color{0.25f, 0.65f, 1.0f, 1};
  float width = 2;  // metres
  // Road graph: crossings and bends, and the roads between them as pairs of indices into
  // `waypoints`. Without waypoints the route is a straight line.
  std::vector<Ref<SceneObject>> waypoints;
  std::vector<std::array<int, 2>> links;

  void SetStart(SceneObject* object) { startPoint = object; }
  void SetDestination(SceneObject* object) { destinationPoint = object; }
  SceneObject* start() const { return startPoint.get(); }
  SceneObject* destination() const { return destinationPoint.get(); }

  // start -> the waypoint nearest the start -> the shortest way along the links -> the waypoint
  // nearest the destination -> destination. Straight from start to destination when there are
  // no waypoints, when the two nearest waypoints are not connected, or when the destination is
  // nearer than any waypoint. Empty without a start or a destination. Recomputed on every call
  // (the points move); the buffer is reused.
  const std::vector<Vec3>& Path();

  template <class V>
  void Fields(V& v) {
    v("startPoint", startPoint);
    v("destinationPoint", destinationPoint);
    v("color", color);
    v("width", width);
    v("waypoints", waypoints);
    v("links", links);
  }

 private:
  void Push(Vec3 p);
  std::vector<Vec3> path_;
  std::vector<Vec3> positions_;
  std::vector<float> distance_;
  std::vector<int> previous_;
  std::vector<char> usable_;
  std::vector<char> done_;
  std::vector<int> chain_;
  bool warned_links_ = false;
};

class MinimapDisplay : public Component {
  SW_COMPONENT(MinimapDisplay)

  struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // origin top-left
  };

  // The rectangle in fractions of the screen (origin top-left). With `square` its height in
  // pixels equals its width and rectSize.y is not used.
  Vec2 rectPosition{0.76f, 0.02f};
  Vec2 rectSize{0.22f, 0.22f};
  bool square = true;
  Color background{0.17f, 0.21f, 0.19f, 1};
  Color playerColor{1, 1, 1, 1};
  float playerSize = 0.12f;  // the arrow's length as a share of the view's height

  void SetCamera(MinimapCamera* camera) { camera_ = camera; }
  // The camera set, or (when none is set or it was destroyed) the first live MinimapCamera.
  MinimapCamera* camera() const;
  // Shows the MinimapCamera on `object` or below it (designer calls).
  void ShowCameraOf(SceneObject* object);
  void SetRoute(MinimapRoute* route) { route_ = route; }
  MinimapRoute* route() const { return route_.get(); }

  PixelRect RectIn(int screen_width, int screen_height) const;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("rectPosition", rectPosition);
    v("rectSize", rectSize);
    v("square", square);
    v("background", background);
    v("playerColor", playerColor);
    v("playerSize", playerSize);
    v("camera", camera_);
    v("route", route_);
  }

 private:
  void Draw(const render::FrameContext& frame);

  Ref<MinimapCamera> camera_;
  Ref<MinimapRoute> route_;
  render::SceneRenderer* registered_with_ = nullptr;
  int hook_ = 0;
};

// The live minimap cameras and markers of the running engine.
class MinimapModule : public EngineModule {
 public:
  explicit MinimapModule(Engine&) {}
  ~MinimapModule() override;
  MinimapModule(const MinimapModule&) = delete;
  MinimapModule& operator=(const MinimapModule&) = delete;

  const std::vector<MinimapMarker*>& markers() const { return markers_; }
  MinimapCamera* FirstCamera() const;

  void Add(MinimapCamera* camera);
  void Remove(MinimapCamera* camera);
  void Add(MinimapMarker* marker);
  void Remove(MinimapMarker* marker);

 private:
  std::vector<MinimapCamera*> cameras_;
  std::vector<MinimapMarker*> markers_;
};

}  // namespace engine::fx
