/*
 * Holds the non-template half of the JSON field reading: error messages, the check for unknown
 * members, and the readers for numbers, vectors, colours, event slots and object references. The
 * readers share one LoadContext, whose field path grows and shrinks as they descend, so a failure
 * deep inside a value can name its exact place. Failures are thrown as LoadError. References are
 * not looked up here: AddRef queues each path with a callback that stores the target once it is
 * known.
 */
#include "engine/scene_file/field_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/registry.h"

namespace engine::scene_file {

// Joins the parts so that list indices attach without a dot: file "a.json", object "Root/Lamp" and
// path items, [2], name give "a.json: Root/Lamp: items[2].name".
std::string LoadContext::Where() const {
  std::string w = file.empty() ? std::string("<memory>") : file;
  if (!object_path.empty()) w += ": " + object_path;
  if (!field_path.empty()) {
    w += ": ";
    for (size_t i = 0; i < field_path.size(); ++i) {
      if (i > 0 && field_path[i].front() != '[') w += ".";
      w += field_path[i];
    }
  }
  return w;
}

// The throw skips the hand-written pop_back calls of the readers, so field_path still names the
// failing field in the context afterwards.
void LoadContext::Fail(const std::string& reason) const { throw LoadError(Where() + ": " + reason); }

void FieldReader::CheckUnknown() const {
  for (auto it = obj_.begin(); it != obj_.end(); ++it) {
    const std::string& k = it.key();
    // Compares key addresses, not text, which works because obj_ is the same object that
    // operator() searched. Ignored names come from outside the JSON and are compared by text.
    if (std::find(read_.begin(), read_.end(), &k) != read_.end()) continue;
    if (std::find(ignored_.begin(), ignored_.end(), k) != ignored_.end()) continue;
    ctx_.field_path.push_back(k);
    ctx_.Fail("unknown field");
  }
}

namespace detail {

double ToDouble(const Json& j, LoadContext& ctx) {
  const double d = j.get<double>();
  if (!std::isfinite(d)) ctx.Fail("out of range: not a finite number");
  return d;
}

float ToFloat(const Json& j, LoadContext& ctx) {
  const double d = ToDouble(j, ctx);
  // Checked before the cast, since a double beyond the float range, such as 1e39, has no finite
  // float value.
  if (std::fabs(d) > std::numeric_limits<float>::max()) ctx.Fail("out of range: too large for a float");
  return static_cast<float>(d);
}

// Writes n consecutive floats from out. Callers pass the address of x, so the vector types must
// keep their components next to each other in order.
void ReadVec(const Json& j, float* out, int n, LoadContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) ctx.Fail(std::string("expected ") + what);
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) ctx.Fail(std::string("expected numbers in ") + what);
    out[i] = ToFloat(j[i], ctx);
  }
}

void ReadColor(const Json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    if (s.size() == 7 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
    // A string of the wrong length leaves n at 0 and fails here too, as does "#12zz56", where
    // scanning stops after one pair. "#ff8000" gives 1, about 0.5, 0 and full alpha.
    if (n < 3) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected a colour [r, g, b, a] in 0..1");
  // Alpha starts at 1, so a list of three numbers gives an opaque colour.
  float v[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("expected numbers in a colour");
    v[i] = ToFloat(j[i], ctx);
  }
  out = {v[0], v[1], v[2], v[3]};
}

void AddRef(const Json& j, LoadContext& ctx, std::function<bool(SceneObject*, std::string*)> assign) {
  // Null or an empty path means no reference: nothing is queued, assign is never called and the
  // field keeps the value it had.
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
  if (!j.is_string()) ctx.Fail("expected an object path");
  // The place is turned into text now because field_path will have moved on by the time the
  // reference is resolved.
  ctx.refs.push_back({j.get<std::string>(), ctx.base, ctx.Where(), std::move(assign)});
}

void ReadEventSlot(const Json& j, EventSlot& out, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of {\"target\", \"call\", \"arg\"}");
  out.bindings.clear();
  out.bindings.reserve(j.size());  // pending references point into it
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.field_path.push_back("[" + std::to_string(i) + "]");
    const Json& e = j[i];
    if (!e.is_object()) ctx.Fail("expected {\"target\", \"call\", \"arg\"}");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
        ctx.field_path.push_back(it.key());
        ctx.Fail("unknown field");
      }
    auto call = e.find("call");
    if (call == e.end() || !call->is_string() || call->get<std::string>().empty())
      ctx.Fail("needs a \"call\"");
    EventBinding& b = out.bindings.emplace_back();
    b.call = call->get<std::string>();
    auto target = e.find("target");
    if (target == e.end() || !target->is_string()) ctx.Fail("needs a \"target\" object path");
    b.target_path = target->get<std::string>();
    // The order of these tests matters, because is_number is also true for whole numbers. 3 is
    // stored as an int and 3.5 as a float, while 3000000000 fails instead of quietly becoming a
    // float. Null leaves arg at its default.
    if (auto arg = e.find("arg"); arg != e.end()) {
      if (arg->is_boolean())
        b.arg = arg->get<bool>();
      else if (arg->is_number_integer() && IntegerFits<int>(*arg))
        b.arg = arg->get<int>();
      else if (arg->is_number_integer())
        FailRange<int>(ctx);
      else if (arg->is_number())
        b.arg = ToFloat(*arg, ctx);
      else if (arg->is_string())
        b.arg = arg->get<std::string>();
      else if (!arg->is_null())
        ctx.Fail("\"arg\" must be a number, true/false or a string");
    }
    // The callback keeps the slot's address and an index, not the address of a binding. The
    // EventSlot must therefore stay where it is, with its bindings in the same order, until
    // references are resolved.
    const size_t index = out.bindings.size() - 1;
    EventSlot* slot = &out;
    // An object argument is written as a path string and resolved with the rest.
    AddRef(*target, ctx, [slot, index](SceneObject* o, std::string* err) {
      if (!o) {
        *err = "event target not found";
        return false;
      }
      slot->bindings[index].target = Ref<SceneObject>(o);
      return true;
    });
    ctx.field_path.pop_back();
  }
}

Component* FindComponentOfType(SceneObject* o, std::string_view type_name) {
  return o->GetComponent(type_name);
}

}  // namespace detail
}  // namespace engine::scene_file
