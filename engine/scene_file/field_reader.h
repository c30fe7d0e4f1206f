// Reads reflected fields (see reflect.h) from JSON while a scene or template file is built.
// References to objects are collected and resolved once the whole tree exists.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/event_slot.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/scene_file/reflect.h"

namespace engine::scene_file {

using Json = nlohmann::json;

// A load error; the loader turns it into "file: object path: field: reason".
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One object reference waiting for the tree to be complete. It carries its own base and message
// text, so it can be resolved after the reader that queued it is gone.
struct PendingRef {
  std::string path;
  SceneObject* base;  // relative paths start here (root of the file or template instance)
  std::string where;  // object path and field, for messages
  // Stores the target in the field. Returns false with *error filled in if the target won't do. A
  // null target is judged by each callback: event slots refuse it, plain references accept it.
  std::function<bool(SceneObject* target, std::string* error)> assign;
};

// The state shared by all readers during a load. It is passed by reference down the recursion, so
// nested values add to the same path and the same list of references.
struct LoadContext {
  std::string file;
  std::string object_path;
  // Member names and "[i]" parts, outermost first. Whoever pushes a part pops it after the value
  // is read, otherwise later messages would name the wrong field.
  std::vector<std::string> field_path;
  SceneObject* base = nullptr;
  std::vector<PendingRef> refs;

  std::string Where() const;
  [[noreturn]] void Fail(const std::string& reason) const;
};

// Declared early because the two call each other: FieldReader reads each member through ReadValue,
// and ReadValue makes a new FieldReader for a nested struct.
template <class T>
void ReadValue(const Json& j, T& out, LoadContext& ctx);

// The visitor handed to a type's Fields method, which calls it once per field with the JSON name
// and the variable to fill. It keeps references to the JSON object and the context, so both must
// outlive it. Call CheckUnknown only after Fields has run, since it relies on the keys collected
// on the way.
class FieldReader {
 public:
  // `ignored`: members read elsewhere; the names must outlive the reader (literals).
  FieldReader(const Json& object, LoadContext& ctx, std::initializer_list<std::string_view> ignored = {})
      : obj_(object), ctx_(ctx), ignored_(ignored) {
    if (obj_.is_object()) read_.reserve(obj_.size());
  }

  template <class T>
  void operator()(const char* name, T& value) {
    auto it = obj_.find(name);
    // An absent member is no error: the variable keeps its current value, so a file needs to list
    // only what differs from the defaults.
    if (it == obj_.end()) return;
    // A member is known when a field found it; its key is remembered by address (keys are
    // unique and stay put while the object lives), which spares copying every field's name.
    read_.push_back(&it.key());
    ctx_.field_path.emplace_back(name);
    ReadValue(*it, value, ctx_);
    ctx_.field_path.pop_back();
  }

  // Fails on members that no field read.
  void CheckUnknown() const;

 private:
  const Json& obj_;
  LoadContext& ctx_;
  std::vector<std::string_view> ignored_;
  std::vector<const std::string*> read_;  // keys of the members a field read
};

namespace detail {
// These traits let ReadValue choose its branch at compile time. This one is true for a type whose
// Fields method accepts a FieldReader.
template <class T, class = void>
struct HasFields : std::false_type {};
template <class T>
struct HasFields<T, std::void_t<decltype(std::declval<T&>().Fields(std::declval<FieldReader&>()))>>
    : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
// True where an EnumNames specialisation with kNames exists. The specialisation must be visible
// before the enum is first read, or the trait settles on false and names are not accepted.
template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::kNames)>> : std::true_type {};

// A JSON whole number that fits T exactly (nlohmann's own conversion cuts it silently).
template <class T>
bool IntegerFits(const Json& j) {
  using Limits = std::numeric_limits<T>;
  // Unsigned values are tested on their own, because reading them as int64 could wrap:
  // 18446744073709551615 would become -1 and seem to fit an int.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
  const std::int64_t v = j.get<std::int64_t>();
  // For an unsigned T the sign is tested before the cast, as -1 cast to uint64 would be a huge
  // number.
  if constexpr (std::is_signed_v<T>)
    return v >= static_cast<std::int64_t>(Limits::min()) && v <= static_cast<std::int64_t>(Limits::max());
  else
    return v >= 0 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Limits::max());
}
template <class T>
[[noreturn]] void FailRange(LoadContext& ctx) {
  // For an 8-bit unsigned field the message reads "a whole number from 0 to 255".
  ctx.Fail("out of range: a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max()));
}
// The number in `j` as a finite float; fails (a number too large for a float, say) otherwise.
float ToFloat(const Json& j, LoadContext& ctx);
double ToDouble(const Json& j, LoadContext& ctx);
void ReadVec(const Json& j, float* out, int n, LoadContext& ctx, const char* what);
void ReadColor(const Json& j, Color& out, LoadContext& ctx);
void ReadEventSlot(const Json& j, EventSlot& out, LoadContext& ctx);
void AddRef(const Json& j, LoadContext& ctx, std::function<bool(SceneObject*, std::string*)> assign);
Component* FindComponentOfType(SceneObject* o, std::string_view type_name);
}  // namespace detail

// Picks one branch by the type of the field and fills out from j. Fail never returns, so the code
// after each check can rely on it. The order of branches counts: bool comes before the integral
// branch, which would also match it.
template <class T>
void ReadValue(const Json& j, T& out, LoadContext& ctx) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    out = j.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    if (j.is_number_integer()) {
      if (!detail::IntegerFits<int>(j)) detail::FailRange<int>(ctx);
      out = static_cast<T>(j.get<int>());
    } else if constexpr (detail::HasEnumNames<T>::value) {
      if (!j.is_string()) ctx.Fail("expected a name or a number");
      // Names must match exactly, including case.
      for (auto& [value, name] : EnumNames<T>::kNames)
        if (j.get<std::string>() == name) {
          out = value;
          return;
        }
      ctx.Fail("unknown name \"" + j.get<std::string>() + "\"");
    } else {
      ctx.Fail("expected a whole number");
    }
  } else if constexpr (std::is_integral_v<T>) {
    // The JSON type decides, not the value: 3.0 is parsed as a floating-point number and is
    // refused here.
    if (!j.is_number_integer()) ctx.Fail("expected a whole number");
    if (!detail::IntegerFits<T>(j)) detail::FailRange<T>(ctx);
    out = j.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) ctx.Fail("expected a number");
    if constexpr (std::is_same_v<T, float>)
      out = detail::ToFloat(j, ctx);
    else
      out = static_cast<T>(detail::ToDouble(j, ctx));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_null()) {
      out.clear();
      return;
    }
    if (!j.is_string()) ctx.Fail("expected a string");
    out = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, Vec2>) {
    detail::ReadVec(j, &out.x, 2, ctx, "[x, y]");
  } else if constexpr (std::is_same_v<T, Vec3>) {
    detail::ReadVec(j, &out.x, 3, ctx, "[x, y, z]");
  } else if constexpr (std::is_same_v<T, Quat>) {
    // Files hold rotations as three Euler angles in degrees, so they are read into a temporary and
    // converted to a quaternion.
    Vec3 e;
    detail::ReadVec(j, &e.x, 3, ctx, "Euler degrees [x, y, z]");
    out = Quat::Euler(e);
  } else if constexpr (std::is_same_v<T, Color>) {
    detail::ReadColor(j, out, ctx);
  } else if constexpr (std::is_same_v<T, EventSlot>) {
    detail::ReadEventSlot(j, out, ctx);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    // Starts from a fresh value, so members missing from the JSON get their defaults and nothing
    // is left from an earlier value.
    out.emplace();
    ReadValue(j, *out, ctx);
  } else if constexpr (detail::IsVector<T>::value) {
    if (!j.is_array()) ctx.Fail("expected a list");
    out.clear();
    out.resize(j.size());  // sized first: pending references point into it
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field_path.push_back("[" + std::to_string(i) + "]");
      // std::vector<bool> packs its elements and its operator[] returns a proxy, which can't bind
      // to the bool& that ReadValue needs, hence the local.
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool b = false;
        ReadValue(j[i], b, ctx);
        out[i] = b;
      } else {
        ReadValue(j[i], out[i], ctx);
      }
      ctx.field_path.pop_back();
    }
  } else if constexpr (detail::IsArray<T>::value) {
    // The length must match exactly. Unlike a vector, the array is not cleared first, so members
    // missing from an element's object keep what that element held.
    if (!j.is_array() || j.size() != out.size()) ctx.Fail("expected a list of " + std::to_string(out.size()));
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field_path.push_back("[" + std::to_string(i) + "]");
      ReadValue(j[i], out[i], ctx);
      ctx.field_path.pop_back();
    }
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = typename detail::IsRef<T>::Target;
    // The callbacks below write through this address after the read has finished, so the object
    // holding the field must not move or be destroyed before the references are resolved.
    T* slot = &out;
    if constexpr (std::is_same_v<Target, SceneObject>) {
      detail::AddRef(j, ctx, [slot](SceneObject* o, std::string*) {
        *slot = Ref<SceneObject>(o);
        return true;
      });
    } else {
      detail::AddRef(j, ctx, [slot](SceneObject* o, std::string* err) {
        // No target clears the reference and counts as success. Only an object that exists but
        // lacks the component is an error.
        if (!o) {
          slot->reset();
          return true;
        }
        Target* c = o->GetComponent<Target>();
        if (!c) {
          *err = o->Path() + " has no " + std::string(Target::kTypeName);
          return false;
        }
        *slot = Ref<Target>(c);
        return true;
      });
    }
  } else if constexpr (detail::HasFields<T>::value) {
    if (!j.is_object()) ctx.Fail("expected an object");
    // A nested struct gets its own reader, so its keys are checked against its own fields and not
    // those of the outer object.
    FieldReader reader(j, ctx);
    out.Fields(reader);
    reader.CheckUnknown();
  } else {
    // The condition depends on T, so it fires only when an unsupported field type is really used,
    // and turns that into a compile error.
    static_assert(sizeof(T) == 0, "this field type cannot be read from a scene file");
  }
}

}  // namespace engine::scene_file
