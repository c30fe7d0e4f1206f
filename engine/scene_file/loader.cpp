#include "engine/scene_file/loader.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/platform/files.h"
#include "engine/platform/json_text.h"

namespace engine::scene_file {
namespace {

constexpr int kMaxTemplateDepth = 16;
// Bounds that keep a hostile file from overflowing the stack (every walk of the object tree
// recurses per level) or from multiplying templates into unbounded memory.
constexpr int kMaxObjectDepth = 128;
constexpr size_t kMaxLoadItems = 1'000'000;  // objects and components one load may create

struct TemplateStore {
  std::mutex mutex;
  std::string folder;
  std::map<std::string, std::shared_ptr<const Json>> cache;
  std::map<std::string, size_t> costs;  // see TemplateCost
  // Templates being read and parsed on other threads while a scene file is parsed (see
  // PrefetchTemplates); null when the file could not be used, and the reader then tries itself.
  std::map<std::string, std::shared_future<std::shared_ptr<const Json>>> pending;
};

TemplateStore& Templates() {
  // Never destroyed: freeing every cached template at exit would only delay the exit.
  static TemplateStore& store = *new TemplateStore;
  return store;
}

// Anything at the path (a folder or a FIFO too), so "not found" is said only when nothing is there.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

Json Parse(const std::string& text, const std::string& file) {
  std::string error;
  Json doc = platform::ParseJsonText(text, &error);
  if (doc.is_discarded()) throw LoadError(file + ": not valid JSON: " + error);
  return doc;
}

bool GoodTemplateName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

std::shared_ptr<const Json> TemplateJson(const std::string& name, const std::string& from) {
  TemplateStore& store = Templates();
  std::string path;
  std::shared_future<std::shared_ptr<const Json>> prefetched;
  {
    std::lock_guard lock(store.mutex);
    if (auto it = store.cache.find(name); it != store.cache.end()) return it->second;
    if (auto it = store.pending.find(name); it != store.pending.end()) prefetched = it->second;
    path = store.folder + "/" + name + ".json";
  }
  if (prefetched.valid()) {
    if (std::shared_ptr<const Json> doc = prefetched.get()) {
      std::lock_guard lock(store.mutex);
      return store.cache.emplace(name, doc).first->second;
    }
  }
  if (!GoodTemplateName(name)) throw LoadError(from + ": bad template name \"" + name + "\"");
  platform::FileError read_error;
  const std::optional<std::string> text = platform::ReadTextFile(path, &read_error);
  if (!text && !Exists(path)) throw LoadError(from + ": template \"" + name + "\" not found at " + path);
  if (!text)
    throw LoadError(from + ": template \"" + name + "\" cannot be read at " + path + ": " +
                    read_error.reason);
  auto doc = std::make_shared<const Json>(Parse(*text, path));
  if (!doc->is_object()) throw LoadError(path + ": a template holds one object");
  std::lock_guard lock(store.mutex);
  store.cache[name] = doc;
  return doc;
}

// The templates a scene file names, read and parsed on other threads while the file itself is
// parsed and built: the big ones (a computer screen's whole UI) cost as much as the scene. A few
// workers take the names in the order the file places them (a thread per template cost the main
// thread more to start than most of them take to parse). Only a usable template is handed over;
// any fault is left for the builder to meet and report as it always does. Every job has ended
// when this goes out of scope.
// Up to `count` threads running `work`, which takes jobs from a shared list until it is empty.
// Fewer when no more can start, and when none can, `work` runs here: every job must end.
std::vector<std::thread> StartWorkers(size_t count, const std::function<void()>& work) {
  std::vector<std::thread> workers;
  for (size_t i = 0; i < count; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.empty() && count > 0) work();
  return workers;
}

class PrefetchTemplates {
 public:
  explicit PrefetchTemplates(std::string_view text) {
    TemplateStore& store = Templates();
    std::lock_guard lock(store.mutex);
    for (const std::string& name : NamedTemplates(text)) {
      if (store.cache.count(name) || store.pending.count(name)) continue;
      Job& job = jobs_.emplace_back();
      job.name = name;
      job.path = store.folder + "/" + name + ".json";
      store.pending.emplace(name, job.result.get_future().share());
    }
    workers_ = StartWorkers(std::min<size_t>(jobs_.size(), kWorkers), [this] { Work(); });
  }
  ~PrefetchTemplates() {
    for (std::thread& w : workers_) w.join();
    TemplateStore& store = Templates();
    std::lock_guard lock(store.mutex);
    for (const Job& job : jobs_) store.pending.erase(job.name);
  }
  PrefetchTemplates(const PrefetchTemplates&) = delete;
  PrefetchTemplates& operator=(const PrefetchTemplates&) = delete;

 private:
  static constexpr size_t kWorkers = 4;

  struct Job {
    std::string name;
    std::string path;
    std::promise<std::shared_ptr<const Json>> result;
  };

  static std::shared_ptr<const Json> Read(const std::string& path) {
    const std::optional<std::string> file = platform::ReadTextFile(path);
    if (!file) return nullptr;
    Json doc = platform::ParseJsonText(*file);
    if (doc.is_discarded() || !doc.is_object()) return nullptr;
    return std::make_shared<const Json>(std::move(doc));
  }

  void Work() {
    for (size_t i = next_++; i < jobs_.size(); i = next_++) {
      try {
        jobs_[i].result.set_value(Read(jobs_[i].path));
      } catch (...) {
        jobs_[i].result.set_exception(std::current_exception());
      }
    }
  }

  // The distinct names in `"template": "Name"` pairs of the raw text, in order (a match inside
  // a string only costs a needless read).
  static std::vector<std::string> NamedTemplates(std::string_view text) {
    std::vector<std::string> names;
    constexpr std::string_view kKey = "\"template\"";
    // memmem: the key's first character, a quote, starts every key and string of the file.
    const auto find = [&](size_t from) -> size_t {
      if (from >= text.size()) return std::string_view::npos;
      const void* at = memmem(text.data() + from, text.size() - from, kKey.data(), kKey.size());
      return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
    };
    for (size_t at = find(0); at != std::string_view::npos; at = find(at + 1)) {
      size_t i = at + kKey.size();
      auto skip_space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
          ++i;
      };
      skip_space();
      if (i >= text.size() || text[i] != ':') continue;
      ++i;
      skip_space();
      if (i >= text.size() || text[i] != '"') continue;
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) break;
      std::string name(text.substr(i + 1, end - i - 1));
      if (GoodTemplateName(name) && name.find('\\') == std::string::npos &&
          std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    }
    return names;
  }

  std::deque<Job> jobs_;  // filled before the workers start, then only read by index
  std::atomic<size_t> next_{0};
  std::vector<std::thread> workers_;
};

// The members of a plain scene file's object list (see SplitObjectList), parsed on a few threads
// in file order and handed to the builder one by one as they are ready: the gameplay scene is
// large, and parsing it whole before building held up the start. Each worker frees the members
// it parsed once they are built (the builder counts them, Built), so they do not all stay until
// the end, and freeing them costs the builder nothing.
class ObjectListParse {
 public:
  explicit ObjectListParse(std::string_view text) {
    std::optional<std::vector<std::string_view>> members = SplitObjectList(text);
    if (!members) return;
    members_ = std::move(*members);
    objects_.resize(members_.size());
    states_ = std::make_unique<std::atomic<State>[]>(members_.size());
    for (size_t k = 0; k < members_.size(); ++k) states_[k].store(State::Pending, std::memory_order_relaxed);
    builder_ = std::this_thread::get_id();
    workers_ = StartWorkers(std::min(kWorkers, members_.size()), [this] { Work(); });
    started_ = true;
  }
  ~ObjectListParse() {
    Release();
    for (std::thread& w : workers_) w.join();
  }
  ObjectListParse(const ObjectListParse&) = delete;
  ObjectListParse& operator=(const ObjectListParse&) = delete;

  // False when the text is not of the plain shape: it is then parsed whole.
  bool started() const { return started_; }
  size_t size() const { return members_.size(); }
  // Member k once parsed; null when it is not valid JSON. Not after Built(k + 1) or Release.
  const Json* Get(size_t k) {
    State state = states_[k].load(std::memory_order_acquire);
    if (state == State::Pending) {
      // Only while the workers are behind: wait to be woken by the one that parses it.
      waiting_.fetch_add(1);
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return (state = states_[k].load()) != State::Pending; });
      waiting_.fetch_sub(1);
    }
    return state == State::Parsed ? &objects_[k] : nullptr;
  }
  // The builder is done with the first `count` members.
  void Built(size_t count) { built_.store(count, std::memory_order_release); }
  // Whether every member is valid JSON, once all are parsed (their states only are read).
  bool AllParsed() {
    for (size_t k = 0; k < size(); ++k)
      if (states_[k].load() == State::Pending ? !Get(k) : states_[k].load() != State::Parsed) return false;
    return true;
  }
  // The builder needs no more members: the rest go unparsed, and the workers free theirs.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      if (released_) return;
      released_ = true;
      stopping_ = true;
    }
    released_signal_.notify_all();
  }

 private:
  static constexpr size_t kWorkers = 3;
  enum class State : uint8_t { Pending, Parsed, Invalid };

  void Work() {
    std::vector<size_t> mine;  // in rising order
    size_t freed = 0;          // how many of `mine` are freed
    const auto free_built = [&](size_t below) {
      for (; freed < mine.size() && mine[freed] < below; ++freed) objects_[mine[freed]] = Json();
    };
    // Run by the builder itself when no worker could start: the members then stay to be read.
    const bool worker = std::this_thread::get_id() != builder_;
    for (size_t k = next_++; k < members_.size(); k = next_++) {
      State state = State::Invalid;
      if (!stopping_) {
        try {
          // The split has bounded every member's depth already.
          objects_[k] = Json::parse(members_[k], nullptr, /*allow_exceptions=*/false);
          if (!objects_[k].is_discarded()) state = State::Parsed;
        } catch (...) {
          // left invalid: the whole text's parse reports what went wrong
        }
      }
      mine.push_back(k);
      states_[k].store(state);
      // A builder that found this member pending either sees the state when it checks under
      // the lock, or is waiting by the time the lock is taken here.
      if (waiting_.load() > 0) {
        std::lock_guard lock(mutex_);
        ready_.notify_all();
      }
      if (worker) free_built(built_.load(std::memory_order_acquire));
    }
    if (!worker) return;
    {
      std::unique_lock lock(mutex_);
      released_signal_.wait(lock, [&] { return released_; });
    }
    free_built(members_.size());
  }

  std::vector<std::string_view> members_;
  std::vector<Json> objects_;  // each written by one worker before its state leaves Pending
  std::unique_ptr<std::atomic<State>[]> states_;
  std::atomic<int> waiting_{0};   // builders waiting for a member
  std::atomic<size_t> built_{0};  // members the builder is done with
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable released_signal_;
  bool released_ = false;  // guarded by mutex_
  std::atomic<size_t> next_{0};
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  std::thread::id builder_;
  std::vector<std::thread> workers_;
};

struct CostWalk {
  std::vector<std::string> chain;  // templates being measured, outermost first
  bool cut = false;                // a chain too long or a loop: part of the count is missing
};
size_t TemplateCost(const std::string& name, CostWalk& walk);

// Objects and components that building `j` creates, templates expanded, saturating just past
// kMaxLoadItems: a template placing another ten times, eight deep, is measured in microseconds
// instead of being built until the limit.
size_t Cost(const Json& j, CostWalk& walk) {
  if (!j.is_object()) return 0;
  size_t total = 0;
  auto add = [&total](size_t n) { total = std::min(total + n, kMaxLoadItems + 1); };
  if (auto t = j.find("template"); t != j.end() && t->is_string()) {
    add(TemplateCost(t->get<std::string>(), walk));
  } else {
    add(1);
    if (auto c = j.find("components"); c != j.end() && c->is_array()) add(c->size());
  }
  if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
    for (const Json& c : *ch) {
      if (total > kMaxLoadItems) break;
      add(Cost(c, walk));
    }
  return total;
}

// Remembered per template when complete. What cannot be counted (a missing template, one placing
// itself, a chain too long) counts nothing here: the builder reports it where it is.
size_t TemplateCost(const std::string& name, CostWalk& walk) {
  TemplateStore& store = Templates();
  {
    std::lock_guard lock(store.mutex);
    if (auto it = store.costs.find(name); it != store.costs.end()) return it->second;
  }
  if (walk.chain.size() >= static_cast<size_t>(kMaxTemplateDepth) ||
      std::find(walk.chain.begin(), walk.chain.end(), name) != walk.chain.end()) {
    walk.cut = true;
    return 0;
  }
  std::shared_ptr<const Json> doc;
  try {
    doc = TemplateJson(name, name);
  } catch (const LoadError&) {
    return 0;
  }
  const bool cut_before = walk.cut;
  walk.cut = false;
  walk.chain.push_back(name);
  const size_t cost = Cost(*doc, walk);
  walk.chain.pop_back();
  if (!walk.cut) {
    std::lock_guard lock(store.mutex);
    store.costs[name] = cost;
  }
  walk.cut = walk.cut || cut_before;
  return cost;
}

// What placing template `name` creates.
size_t TemplateCost(const std::string& name) {
  CostWalk walk;
  return TemplateCost(name, walk);
}

class RootIndex;

class Builder {
 public:
  explicit Builder(std::string file) { ctx_.file = std::move(file); }

  std::unique_ptr<SceneObject> Object(const Json& j, const std::string& parent_path, int depth);
  void Resolve(const RootIndex* roots);
  LoadContext& ctx() { return ctx_; }

 private:
  void ReadTransform(const Json& j, Transform& t);
  void ReadComponents(const Json& list, SceneObject& o);
  void ReadCommon(const Json& j, SceneObject& o, bool allow_template_keys);
  void ApplyOverrides(const Json& overrides, SceneObject& root);
  void Expect(const Json& j, bool ok, const char* what) {
    (void)j;
    if (!ok) ctx_.Fail(what);
  }

  // Counts created objects and components against the load's budget.
  void Spend(size_t n = 1) {
    created_ += n;
    if (created_ > kMaxLoadItems)
      ctx_.Fail("one load may create at most " + std::to_string(kMaxLoadItems) +
                " objects and components (templates placing each other too often?)");
  }

  LoadContext ctx_;
  int object_depth_ = 0;
  size_t created_ = 0;
};

void Builder::ReadTransform(const Json& j, Transform& t) {
  ctx_.field_path = {"transform"};
  Expect(j, j.is_object(), "expected {\"position\", \"rotation\", \"scale\"}");
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx_.field_path = {"transform", it.key()};
    if (it.key() == "position") {
      Vec3 v = t.local_position;
      ReadValue(*it, v, ctx_);
      t.SetLocalPosition(v);
    } else if (it.key() == "rotation") {
      Quat q = t.local_rotation;
      ReadValue(*it, q, ctx_);
      t.SetLocalRotation(q);
    } else if (it.key() == "scale") {
      Vec3 v = t.local_scale;
      ReadValue(*it, v, ctx_);
      t.SetLocalScale(v);
    } else {
      ctx_.Fail("unknown field");
    }
  }
  ctx_.field_path.clear();
}

void Builder::ReadComponents(const Json& list, SceneObject& o) {
  ctx_.field_path = {"components"};
  Expect(list, list.is_array(), "expected a list of components");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    ctx_.field_path = {"components", "[" + std::to_string(i) + "]"};
    Expect(c, c.is_object(), "expected a component object");
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) ctx_.Fail("a component needs a \"type\"");
    const std::string type_name = type->get<std::string>();
    const TypeInfo* info = Registry::Get().Find(type_name);
    ctx_.field_path = {type_name};
    if (!info || !info->create) ctx_.Fail("unknown component type");
    Spend();
    std::unique_ptr<Component> comp = info->create();
    if (auto en = c.find("enabled"); en != c.end()) {
      ctx_.field_path = {type_name, "enabled"};
      bool enabled = true;
      ReadValue(*en, enabled, ctx_);
      comp->SetEnabled(enabled);
    }
    ctx_.field_path = {type_name};
    FieldReader reader(c, ctx_, {"type", "enabled"});
    if (info->load_fields) info->load_fields(*comp, reader);
    reader.CheckUnknown();
    o.AddComponent(std::move(comp));
  }
  ctx_.field_path.clear();
}

void Builder::ReadCommon(const Json& j, SceneObject& o, bool allow_template_keys) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    ctx_.field_path = {k};
    if (k == "name") {
      ReadValue(*it, o.name, ctx_);
    } else if (k == "tag") {
      ReadValue(*it, o.tag, ctx_);
    } else if (k == "layer") {
      int layer = o.layer;
      ReadValue(*it, layer, ctx_);
      if (layer < 0 || layer > 31) ctx_.Fail("a layer is 0 to 31");
      o.SetLayer(layer);
    } else if (k == "active") {
      bool active = true;
      ReadValue(*it, active, ctx_);
      o.SetActive(active);
    } else if (k == "transform") {
      ReadTransform(*it, o.transform);
    } else if (k == "components" || k == "children") {
      // read by the caller
    } else if (allow_template_keys && (k == "template" || k == "overrides")) {
      // read by the caller
    } else {
      ctx_.Fail("unknown field");
    }
  }
  ctx_.field_path.clear();
}

void Builder::ApplyOverrides(const Json& overrides, SceneObject& root) {
  ctx_.field_path = {"overrides"};
  Expect(overrides, overrides.is_object(), "expected {\"child/path\": {...}}");
  const std::string saved_path = ctx_.object_path;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    ctx_.object_path = saved_path;
    ctx_.field_path = {"overrides", it.key()};
    SceneObject* target = it.key().empty() || it.key() == "." ? &root : root.FindChild(it.key());
    if (!target) ctx_.Fail("no such child in the template");
    const Json& o = *it;
    Expect(o, o.is_object(), "expected an object override");
    ctx_.object_path = target->Path();
    for (auto f = o.begin(); f != o.end(); ++f) {
      ctx_.field_path = {f.key()};
      if (f.key() == "components") {
        Expect(*f, f->is_object(), "expected {\"Type\": {fields}}");
        for (auto c = f->begin(); c != f->end(); ++c) {
          ctx_.field_path = {c.key()};
          Component* comp = target->GetComponent(c.key());
          if (!comp) ctx_.Fail("the template object has no such component");
          const TypeInfo* info = Registry::Get().Find(comp->TypeName());
          Expect(*c, c->is_object(), "expected component fields");
          FieldReader reader(*c, ctx_, {"enabled"});
          if (auto en = c->find("enabled"); en != c->end()) {
            bool enabled = true;
            ReadValue(*en, enabled, ctx_);
            comp->SetEnabled(enabled);
          }
          if (info && info->load_fields) info->load_fields(*comp, reader);
          reader.CheckUnknown();
        }
      } else if (f.key() == "children") {
        ctx_.Fail("overrides cannot add children; put them under the placement");
      }
    }
    Json rest = o;
    rest.erase("components");
    ReadCommon(rest, *target, false);
  }
  ctx_.object_path = saved_path;
  ctx_.field_path.clear();
}

namespace {

// The keys of an object that the builder reads itself, found in one pass over its fields.
struct ObjectKeys {
  const Json* template_name = nullptr;
  const Json* name = nullptr;
  const Json* components = nullptr;
  const Json* children = nullptr;
  const Json* overrides = nullptr;

  explicit ObjectKeys(const Json& j) {
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "template")
        template_name = &*it;
      else if (k == "name")
        name = &*it;
      else if (k == "components")
        components = &*it;
      else if (k == "children")
        children = &*it;
      else if (k == "overrides")
        overrides = &*it;
    }
  }
};

// "parent/name" into `out`, reusing its memory.
void SetPath(std::string& out, const std::string& parent_path, std::string_view name) {
  out.assign(parent_path).append("/").append(name);
}

}  // namespace

std::unique_ptr<SceneObject> Builder::Object(const Json& j, const std::string& parent_path, int depth) {
  SetPath(ctx_.object_path, parent_path, "?");
  ctx_.field_path.clear();
  Expect(j, j.is_object(), "expected an object");
  // Counted per call (a placement and its template's root are two), as the stack grows.
  if (++object_depth_ > kMaxObjectDepth)
    ctx_.Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  const ObjectKeys keys(j);
  std::unique_ptr<SceneObject> o;
  SceneObject* saved_base = ctx_.base;
  if (const Json* t = keys.template_name) {
    if (depth >= kMaxTemplateDepth) ctx_.Fail("templates nest too deep (a template placing itself?)");
    ctx_.field_path = {"template"};
    if (!t->is_string()) ctx_.Fail("expected a template name");
    const std::string& name = t->get_ref<const std::string&>();
    auto doc = TemplateJson(name, ctx_.Where());
    // Refused before anything is built when the placement alone would pass the budget.
    if (created_ + TemplateCost(name) > kMaxLoadItems) Spend(kMaxLoadItems + 1);
    const std::string saved_file = ctx_.file;
    ctx_.file = Templates().folder + "/" + name + ".json";
    ctx_.base = nullptr;
    o = Object(*doc, parent_path, depth + 1);
    ctx_.file = saved_file;
    ctx_.base = o.get();  // the placement's own values and overrides are relative to the instance
    SetPath(ctx_.object_path, parent_path, o->name);
    ReadCommon(j, *o, true);
    SetPath(ctx_.object_path, parent_path, o->name);
    if (keys.overrides) ApplyOverrides(*keys.overrides, *o);
    if (keys.components) {
      ctx_.field_path = {"components"};
      ctx_.Fail("a placement cannot add components; use overrides or a child");
    }
  } else {
    Spend();
    o = std::make_unique<SceneObject>();
    if (keys.name && keys.name->is_string()) o->name = keys.name->get_ref<const std::string&>();
    SetPath(ctx_.object_path, parent_path, o->name);
    if (!ctx_.base) ctx_.base = o.get();
    ReadCommon(j, *o, false);
    SetPath(ctx_.object_path, parent_path, o->name);
    if (keys.components) ReadComponents(*keys.components, *o);
  }
  if (const Json* ch = keys.children) {
    std::string my_path;
    SetPath(my_path, parent_path, o->name);
    ctx_.object_path = my_path;
    ctx_.field_path = {"children"};
    Expect(*ch, ch->is_array(), "expected a list of objects");
    for (const Json& c : *ch) o->AddChild(Object(c, my_path, depth));
  }
  ctx_.base = saved_base;
  --object_depth_;
  return o;
}

// The built roots of a scene file by name, so resolving a reference costs the same however many
// roots the file has. The names are the roots' own, which do not change while it is in use.
class RootIndex {
 public:
  explicit RootIndex(const std::vector<std::unique_ptr<SceneObject>>& roots) : roots_(roots) {}
  // Same rules as Scene::Find: "/A/B" or "A/B", the first root named A that has B.
  SceneObject* Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    if (first_.empty() && !roots_.empty()) Build();
    const size_t slash = path.find('/');
    auto it = first_.find(path.substr(0, slash));
    if (it == first_.end()) return nullptr;
    for (uint32_t i = it->second; i != kNone; i = next_[i]) {
      SceneObject* r = roots_[i].get();
      if (slash == std::string_view::npos) return r;
      if (SceneObject* f = r->FindChild(path.substr(slash + 1))) return f;
    }
    return nullptr;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // On the first look-up: a file without references never needs it.
  void Build() const {
    first_.reserve(roots_.size());
    next_.assign(roots_.size(), kNone);
    // From the back, so each name's chain runs in file order.
    for (size_t i = roots_.size(); i-- > 0;) {
      auto [it, added] = first_.try_emplace(roots_[i]->name, static_cast<uint32_t>(i));
      if (!added) {
        next_[i] = it->second;
        it->second = static_cast<uint32_t>(i);
      }
    }
  }

  const std::vector<std::unique_ptr<SceneObject>>& roots_;
  mutable std::unordered_map<std::string_view, uint32_t> first_;  // the first root of each name
  mutable std::vector<uint32_t> next_;                            // the next root of the same name
};

// `roots` (a scene file's own roots) or, for a template, the current engine's scenes.
void Builder::Resolve(const RootIndex* roots) {
  for (PendingRef& r : ctx_.refs) {
    SceneObject* target = nullptr;
    if (!r.path.empty() && r.path.front() == '/') {
      target = roots ? roots->Find(r.path) : nullptr;
      if (!target && !roots && Engine::Current()) target = Engine::Current()->Find(r.path);
    } else {
      if (r.base) target = (r.path == ".") ? r.base : r.base->FindChild(r.path);
      if (!target && roots) target = roots->Find(r.path);
    }
    if (!target) throw LoadError(r.where + ": no object at \"" + r.path + "\"");
    std::string err;
    if (!r.assign(target, &err)) throw LoadError(r.where + ": " + err);
  }
  ctx_.refs.clear();
}

}  // namespace

// Only commas and brackets outside strings split, so in a valid text a slice is one member.
std::optional<std::vector<std::string_view>> SplitObjectList(std::string_view text) {
  size_t i = 0;
  auto skip_space = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  auto take = [&](std::string_view token) {
    skip_space();
    if (text.substr(i, token.size()) != token) return false;
    i += token.size();
    return true;
  };
  if (!take("{") || !take("\"objects\"") || !take(":") || !take("[")) return std::nullopt;
  std::vector<std::string_view> members;
  skip_space();
  if (i < text.size() && text[i] == ']') {
    ++i;
  } else {
    // Levels inside the list; the list itself is two levels deep in the file.
    const int max_depth = platform::kMaxJsonDepth - 2;
    int depth = 0;
    size_t start = i;
    bool closed = false;
    while (!closed && i < text.size()) {
      const char c = text[i];
      if (c == '"') {
        // To the closing quote: the next quote not escaped (after an even run of backslashes).
        for (size_t from = i + 1;;) {
          const void* q = from < text.size() ? memchr(text.data() + from, '"', text.size() - from) : nullptr;
          if (!q) return std::nullopt;
          i = static_cast<size_t>(static_cast<const char*>(q) - text.data());
          size_t slashes = 0;
          while (i - slashes > from && text[i - slashes - 1] == '\\') ++slashes;
          if (slashes % 2 == 0) break;
          from = i + 1;
        }
      } else if (c == '[' || c == '{') {
        if (++depth > max_depth) return std::nullopt;
      } else if (c == ']' || c == '}') {
        if (depth == 0) {
          if (c == '}') return std::nullopt;
          members.push_back(text.substr(start, i - start));
          closed = true;
        } else {
          --depth;
        }
      } else if (c == ',' && depth == 0) {
        members.push_back(text.substr(start, i - start));
        start = i + 1;
      }
      ++i;
    }
    if (!closed) return std::nullopt;
  }
  if (!take("}")) return std::nullopt;
  skip_space();
  if (i != text.size()) return std::nullopt;
  return members;
}

bool BuildScene(const std::string& text, const std::string& file, Scene& scene, std::string* error) {
  const PrefetchTemplates prefetch(text);
  try {
    std::optional<Builder> b;
    std::vector<std::unique_ptr<SceneObject>> roots;
    bool built = false;
    // Built as the members arrive. A member that is not valid JSON ends this, and the whole
    // text's parse below reports it; so does a build error while some member does not parse,
    // since the file's fault is then its syntax, as when it was parsed whole first.
    ObjectListParse pieces(text);
    if (pieces.started()) {
      b.emplace(file);
      try {
        roots.reserve(pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
          const Json* o = pieces.Get(k);
          if (!o) break;
          b->ctx().base = nullptr;
          roots.push_back(b->Object(*o, "", 0));
          pieces.Built(k + 1);
        }
        built = roots.size() == pieces.size();
      } catch (const std::exception&) {
        if (pieces.AllParsed()) throw;
      }
    }
    pieces.Release();
    if (!built) {
      roots.clear();
      b.emplace(file);
      Json doc = Parse(text, file);
      if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw LoadError(file + ": a scene file is {\"objects\": [...]}");
      for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") throw LoadError(file + ": " + it.key() + ": unknown field");
      for (const Json& o : doc["objects"]) {
        b->ctx().base = nullptr;
        roots.push_back(b->Object(o, "", 0));
      }
    }
    // References resolve among the built roots; nothing reaches `scene` unless everything resolved.
    // The roots then move over in order, each in constant time (taking them one by one from the
    // front of a scratch scene made a 100,000-root file load in square time).
    const RootIndex index(roots);
    b->Resolve(&index);
    for (auto& r : roots) scene.AddRoot(std::move(r));
    return true;
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = file + ": " + e.what();
    return false;
  }
}

bool LoadSceneFile(const std::string& path, Scene& scene, std::string* error) {
  platform::FileError read_error;
  const std::optional<std::string> text = platform::ReadTextFile(path, &read_error);
  if (!text) {
    if (error)
      *error = path + (Exists(path) ? ": cannot read the scene file: " + read_error.reason
                                    : ": scene file not found");
    return false;
  }
  return BuildScene(*text, path, scene, error);
}

std::unique_ptr<SceneObject> BuildTemplate(const std::string& name, std::string* error) {
  try {
    Builder b("template " + name);
    Json placement = {{"template", name}};
    auto root = b.Object(placement, "", 0);
    b.Resolve(nullptr);
    return root;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

void SetTemplateFolder(const std::string& folder) {
  std::lock_guard lock(Templates().mutex);
  if (Templates().folder != folder) {
    Templates().cache.clear();
    Templates().costs.clear();
  }
  Templates().folder = folder;
}

void ClearTemplateCache() {
  std::lock_guard lock(Templates().mutex);
  Templates().cache.clear();
  Templates().costs.clear();
}

void InstallLoaders(Engine& engine, const std::string& content_dir) {
  SetTemplateFolder(content_dir + "/templates");
  engine.SetSceneLoader([content_dir](const std::string& name, Scene& scene, std::string* error) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      *error = "bad scene name \"" + name + "\"";
      return false;
    }
    return LoadSceneFile(content_dir + "/scenes/" + name + ".json", scene, error);
  });
  engine.SetTemplateLoader(
      [](const std::string& name, std::string* error) { return BuildTemplate(name, error); });
}

}  // namespace engine::scene_file
