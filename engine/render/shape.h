// A visible primitive on a scene object: one of the renderer's unit primitives, sized, offset and
// turned relative to the object, in a colour. The scene renderer draws every Shape whose object is
// active in the hierarchy, while the component is enabled and `visible` is set.
#pragma once

#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/scene_file/reflect.h"

namespace engine::render {

class SceneRenderer;

class Shape : public Component {
  SW_COMPONENT(Shape)

  MeshKind kind = MeshKind::Box;
  Color color{0.8f, 0.8f, 0.8f, 1};
  Vec3 size{1, 1, 1};  // multiplies the unit primitive, in the object's space
  Vec3 offset{};       // centre relative to the object, in the object's space
  Quat rotation{};     // relative to the object
  bool visible = true;
  bool emissive = false;  // glows in its own colour whatever the light (bulbs, lit windows)

  // The primitive's placement: the object's world matrix, then offset, rotation and size.
  Mat4 WorldMatrix() const;
  // Would be drawn this frame: live (active in the hierarchy and enabled) and visible.
  bool Drawn() const { return IsActiveAndEnabled() && visible; }
  void SetVisible(bool value) { visible = value; }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("kind", kind);
    v("color", color);
    v("size", size);
    v("offset", offset);
    v("rotation", rotation);
    v("visible", visible);
    v("emissive", emissive);
  }

 private:
  friend class SceneRenderer;
  SceneRenderer* registered_with_ = nullptr;
  int registry_index_ = -1;  // slot in the renderer's list, for constant-time removal
};

}  // namespace engine::render

namespace engine::scene_file {
template <>
struct EnumNames<render::MeshKind> {
  static constexpr std::pair<render::MeshKind, const char*> kNames[] = {
      {render::MeshKind::Box, "Box"},       {render::MeshKind::Cylinder, "Cylinder"},
      {render::MeshKind::Sphere, "Sphere"}, {render::MeshKind::Capsule, "Capsule"},
      {render::MeshKind::Plane, "Plane"},   {render::MeshKind::Quad, "Quad"},
  };
};
}  // namespace engine::scene_file
