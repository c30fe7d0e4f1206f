// Field reflection for scene files. A component or designer record lists its fields
// once in a member template, and scene files can then set them by name:
//
//   struct Level_Data {
//     bool usingGate = false;
//     Ref<SceneObject> GateObject;
//     std::vector<Objectives_Info> Objectives;
//     template <class V> void Fields(V& v) { v("usingGate", usingGate); v("GateObject", GateObject);
//                                            v("Objectives", Objectives); }
//   };
//
// Field types read from JSON: bool, int, float, double, std::string, enums (number, or
// a name when EnumNames<E> is specialised), Vec2 / Vec3 ([x,y,z]), Quat (Euler degrees
// [x,y,z]), Color ([r,g,b,a], [r,g,b] or "#rrggbb[aa]"), std::vector<T>, std::array<T,N>,
// std::optional<T>, Ref<SceneObject> and Ref<C> for a component type C (an object path:
// "/A/B" from the scene's roots, "B/C" from the root of the file or template being built,
// "" or null for none), EventSlot (a list of {"target", "call", "arg"}), and records with
// Fields. Unknown members are errors, so typos show.
//
// Register a component type with its fields and operations:
//   RegisterComponent<GameController>().Op("InIt", &GameController::InIt);
#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/registry.h"

namespace engine::scene_file {
class FieldReader;
}

namespace engine::scene_file {

// Specialise to read and write an enum by name: static constexpr std::pair<E, const char*> kNames[]
template <class E>
struct EnumNames;

class FieldReader;
void LoadFieldsOf(Component& c, FieldReader& reader, void (*visit)(Component&, FieldReader&));

template <class T>
TypeBuilder<T> RegisterComponent(std::string_view name = T::kTypeName) {
  TypeBuilder<T> builder(name);
  builder.Fields([](Component& c, FieldReader& reader) { static_cast<T&>(c).Fields(reader); });
  return builder;
}

}  // namespace engine::scene_file
