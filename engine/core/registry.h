// Registry of component types: the name a scene file uses, a factory, a field loader
// (filled in by the scene-file layer) and the operations designers can call from event
// slots, buttons, delayed calls and scripts. Operations take no result and none or one
// argument (int, float, bool, string or scene object).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace scene_file {
class FieldReader;
}

enum class ArgKind { None, Int, Float, Bool, String, Object };
using OpArg = std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>>;

struct Operation {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

using FieldLoader = void (*)(Component&, scene_file::FieldReader&);

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  FieldLoader load_fields = nullptr;
  const TypeInfo* base = nullptr;
  std::vector<Operation> operations;

  const Operation* FindOperation(std::string_view op) const;
  // This type or one of its bases is `other`.
  bool IsA(std::string_view other) const;
};

class Registry {
 public:
  static Registry& Get();
  TypeInfo& Add(std::string_view name);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<std::string> TypeNames() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
};

// Converts a script or scene text into the argument an operation takes.
std::optional<OpArg> ParseArg(ArgKind kind, std::string_view text,
                              const std::function<SceneObject*(std::string_view)>& find = nullptr);
const char* ArgKindName(ArgKind kind);

// Calls `op` on `component` (its type or a base declares it). False when not found or
// the argument does not fit; the reason is logged.
bool CallOperation(Component& component, std::string_view op, const OpArg& arg = {});
// "Type.Op" calls Op on the first component of that type on `object`; a plain "Op" on the
// first component that has it. "SetActive" (true/false) switches the object itself.
bool CallOperation(SceneObject& object, std::string_view call, const OpArg& arg = {});

namespace detail {
template <class A>
constexpr ArgKind KindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::String;
  else
    return ArgKind::Object;
}
template <class A>
decltype(auto) Unpack(const OpArg& arg) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, Ref<SceneObject>>)
    return std::get<Ref<SceneObject>>(arg);
  else if constexpr (std::is_same_v<D, SceneObject*>)
    return std::get<Ref<SceneObject>>(arg).get();
  else
    return std::get<D>(arg);
}
}  // namespace detail

// Registration, in one place per type (the module's Register...Types()):
//   TypeBuilder<GameController>("GameController").Op("InIt", &GameController::InIt);
// Registering a type again (a test registering its module once more) replaces its operations
// whole; naming one operation twice in a registration is a programmer error (SW_ASSERT).
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string_view name = T::kTypeName) : info_(Registry::Get().Add(name)) {
    info_.operations.clear();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info_.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  template <class B>
  TypeBuilder& Base() {
    info_.base = Registry::Get().Find(B::kTypeName);
    return *this;
  }
  TypeBuilder& Fields(FieldLoader loader) {
    info_.load_fields = loader;
    return *this;
  }
  template <class C>
  TypeBuilder& Op(std::string_view name, void (C::*fn)()) {
    Add(name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    return *this;
  }
  template <class C, class A>
  TypeBuilder& Op(std::string_view name, void (C::*fn)(A)) {
    Add(name, detail::KindOf<A>(),
        [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(detail::Unpack<A>(a)); });
    return *this;
  }
  TypeInfo& info() { return info_; }

 private:
  void Add(std::string_view name, ArgKind kind, std::function<void(Component&, const OpArg&)> call) {
    for (auto& op : info_.operations)
      if (op.name == name) {
        SW_ASSERT(false, "operation registered twice: " + info_.name + "." + std::string(name));
        return;  // the first registration stays
      }
    info_.operations.push_back({std::string(name), kind, std::move(call)});
  }
  TypeInfo& info_;
};

}  // namespace engine
