#include "engine/core/registry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/log.h"

namespace engine {

const Operation* TypeInfo::FindOperation(std::string_view op) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const Operation& o : t->operations)
      if (o.name == op) return &o;
  return nullptr;
}

bool TypeInfo::IsA(std::string_view other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == other) return true;
  return false;
}

Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

TypeInfo& Registry::Add(std::string_view name) {
  auto& slot = types_[std::string(name)];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = std::string(name);
  }
  return *slot;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Registry::TypeNames() const {
  std::vector<std::string> names;
  for (auto& [n, _] : types_) names.push_back(n);
  return names;
}

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
  }
  return "?";
}

std::optional<OpArg> ParseArg(ArgKind kind, std::string_view text,
                              const std::function<SceneObject*(std::string_view)>& find) {
  switch (kind) {
    case ArgKind::None:
      return text.empty() ? std::optional<OpArg>(OpArg{}) : std::nullopt;
    case ArgKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
      return OpArg{v};
    }
    case ArgKind::Float: {
      // A finite float only: infinity or NaN reach no operation, and a value past the float
      // range (1e40) is refused rather than turned into infinity. Values below the smallest
      // normal float (1e-38, subnormals) are floats too, and one too small for any float
      // (1e-50) reads as zero. Read the same way whatever the locale; a leading '+' and
      // leading spaces are allowed as before.
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
      if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
      const char* end = text.data() + text.size();
      float v = 0;
      auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
      if (ec == std::errc::result_out_of_range && p == end) {
        double d = 0;
        auto [dp, dec] = std::from_chars(text.data(), end, d, std::chars_format::general);
        if (dec != std::errc() || dp != end || !(std::fabs(d) < std::numeric_limits<float>::min()))
          return std::nullopt;
        v = static_cast<float>(d);
        ec = std::errc();
      }
      if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
      return OpArg{v};
    }
    case ArgKind::Bool:
      if (text == "true" || text == "1") return OpArg{true};
      if (text == "false" || text == "0") return OpArg{false};
      return std::nullopt;
    case ArgKind::String:
      return OpArg{std::string(text)};
    case ArgKind::Object: {
      if (!find) return std::nullopt;
      SceneObject* o = find(text);
      if (!o) return std::nullopt;
      return OpArg{Ref<SceneObject>(o)};
    }
  }
  return std::nullopt;
}

namespace {
bool ArgFits(ArgKind kind, const OpArg& arg) {
  switch (kind) {
    case ArgKind::None:
      return true;  // an argument given to a no-argument operation is ignored
    case ArgKind::Int:
      return std::holds_alternative<int>(arg);
    case ArgKind::Float:
      return std::holds_alternative<float>(arg);
    case ArgKind::Bool:
      return std::holds_alternative<bool>(arg);
    case ArgKind::String:
      return std::holds_alternative<std::string>(arg);
    case ArgKind::Object:
      return std::holds_alternative<Ref<SceneObject>>(arg);
  }
  return false;
}

// A float that is a whole number within int's range, as that int; anything else (2.5, 1e30,
// infinity, NaN) has no int value and is left as it is, to be refused.
std::optional<int> WholeInt(float f) {
  // 2^31 is exact as a float; every float below it and at or above -2^31 converts exactly.
  constexpr float kLimit = 2147483648.0f;
  if (!(f >= -kLimit && f < kLimit) || std::trunc(f) != f) return std::nullopt;
  return static_cast<int>(f);
}

// Loosely widens what a scene file wrote (an int where a float is taken, a whole float where
// an int is taken, a missing argument).
OpArg Coerce(ArgKind kind, const OpArg& arg) {
  if (kind == ArgKind::Float && std::holds_alternative<int>(arg))
    return OpArg{static_cast<float>(std::get<int>(arg))};
  if (kind == ArgKind::Int && std::holds_alternative<float>(arg)) {
    if (auto whole = WholeInt(std::get<float>(arg))) return OpArg{*whole};
    return arg;
  }
  if (std::holds_alternative<std::monostate>(arg)) {
    switch (kind) {
      case ArgKind::Int:
        return OpArg{0};
      case ArgKind::Float:
        return OpArg{0.0f};
      case ArgKind::Bool:
        return OpArg{false};
      case ArgKind::String:
        return OpArg{std::string()};
      case ArgKind::Object:
        return OpArg{Ref<SceneObject>()};
      case ArgKind::None:
        break;
    }
  }
  return arg;
}
}  // namespace

bool CallOperation(Component& component, std::string_view op, const OpArg& arg) {
  const TypeInfo* type = Registry::Get().Find(component.TypeName());
  const Operation* o = type ? type->FindOperation(op) : nullptr;
  if (!o) {
    LogError(std::string(component.TypeName()) + " has no operation " + std::string(op));
    return false;
  }
  OpArg a = Coerce(o->arg, arg);
  if (!ArgFits(o->arg, a)) {
    std::string given;
    if (const float* f = std::get_if<float>(&a)) {
      char text[32];
      std::snprintf(text, sizeof text, ", not %g", static_cast<double>(*f));
      given = text;
    }
    LogError(std::string(component.TypeName()) + "." + std::string(op) + " takes " + ArgKindName(o->arg) +
             given);
    return false;
  }
  o->call(component, a);
  return true;
}

bool CallOperation(SceneObject& object, std::string_view call, const OpArg& arg) {
  // The object's own switch, as designers bind it in event slots: "SetActive" with true/false.
  if (call == "SetActive" || call == "SceneObject.SetActive") {
    if (!std::holds_alternative<bool>(arg)) {
      LogError("SetActive on " + object.Path() + " takes true or false");
      return false;
    }
    object.SetActive(std::get<bool>(arg));
    return true;
  }
  std::string_view type_name, op = call;
  if (auto dot = call.find('.'); dot != std::string_view::npos) {
    type_name = call.substr(0, dot);
    op = call.substr(dot + 1);
  }
  for (auto& c : object.components()) {
    if (!c->alive()) continue;
    const TypeInfo* type = Registry::Get().Find(c->TypeName());
    if (!type) continue;
    if (!type_name.empty() && !type->IsA(type_name)) continue;
    if (type->FindOperation(op)) return CallOperation(*c, op, arg);
  }
  LogError("No component on " + object.Path() + " has the operation " + std::string(call));
  return false;
}

}  // namespace engine
