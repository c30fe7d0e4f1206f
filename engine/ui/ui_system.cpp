// The UI walk in draw order, hit testing and pointer and keyboard dispatch.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine::ui {
namespace {

// Flattens the live canvases into one list of entries, bottom first, and answers both drawing and
// pointer queries from it. Collect sorts the root canvases and Visit walks each tree, carrying the
// layout and the group state down; every query rebuilds the list, so an Entry pointer lasts only
// until the next Collect. A press goes to the nearest selectable at or above the hit element, and
// pressed_ keeps it for the drags and the release that follow. Keyboard input goes to focused_
// alone.
bool HasCanvasAbove(const SceneObject& object) {
  for (const SceneObject* p = object.parent(); p; p = p->parent())
    if (const Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return true;
  return false;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

UiSystem::UiSystem(Engine&) {
  canvases_.reserve(8);
  order_.reserve(8);
  entries_.reserve(64);
}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
  Engine* e = Engine::Current();
  return e ? &e->Module<UiSystem>() : nullptr;
}

void UiSystem::SetScreenSize(Vec2 pixels) {
  // A size with a zero, negative or NaN side is ignored as a whole, and the last good size stays.
  if (pixels.x > 0 && pixels.y > 0) screen_ = pixels;
}

void UiSystem::SetTextScale(float scale) {
  // Tested before clamping because std::clamp would let NaN through; infinity also gives 1, not 2.
  text_scale_ = std::isfinite(scale) ? std::clamp(scale, 1.0f, 2.0f) : 1.0f;
}

void UiSystem::AddCanvas(Canvas* canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  // Dead references are dropped here and in RemoveCanvas; Collect merely skips them.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

void UiSystem::Collect() {
  entries_.clear();
  order_.clear();
  for (const Ref<Canvas>& r : canvases_) {
    Canvas* c = r.get();
    // A canvas below another enabled one is drawn within that one's tree, so its own sort order
    // plays no part here.
    if (!c || !c->IsActiveAndEnabled() || HasCanvasAbove(*c->scene_object())) continue;
    // Insertion keeps equal sort orders in the order the canvases came live.
    auto at = std::upper_bound(order_.begin(), order_.end(), c->sort_order,
                               [](int order, const Canvas* other) { return order < other->sort_order; });
    order_.insert(at, c);
  }
  for (Canvas* c : order_) {
    SceneObject& root = *c->scene_object();
    // Starts from the parent because Visit applies the root's own groups; including them here
    // would count them twice.
    const GroupState above = root.parent() ? EffectiveGroupState(*root.parent()) : GroupState{};
    Visit(root, c->RootLayout(), above, c, true);
  }
}

void UiSystem::Visit(SceneObject& object, const Layout& parent, GroupState groups, const Canvas* canvas,
                     bool root) {
  if (!object.active_in_hierarchy()) return;
  Layout layout = parent;
  if (!root)
    if (const UiRect* r = object.GetComponent<UiRect>()) layout = r->Place(parent);
  const auto& components = object.components();
  // Groups are gathered before any entry is made, so a group covers graphics on its own object
  // even when it comes later in the component list.
  for (size_t i = 0; i < components.size(); ++i)
    if (const auto* g = dynamic_cast<const CanvasGroup*>(components[i].get()); g && g->IsActiveAndEnabled())
      groups = groups.Under(*g);

  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      Entry& e = entries_.emplace_back();
      e.component = g;
      e.layout = layout;
      VisibleElement& v = e.element;
      v.graphic = g;
      v.text = dynamic_cast<const TextLabel*>(g);
      v.image = dynamic_cast<const Image*>(g);
      v.box = layout.ScreenBox();
      v.rotation_degrees = layout.RotationDegrees();
      v.scale = layout.ScreenScale();
      v.color = g->tinted_by() ? Multiply(g->color, g->tinted_by()->CurrentTint()) : g->color;
      v.color.a *= groups.alpha;
      v.canvas = canvas;
      const InputField* editing = focused_.get();
      v.caret = v.text && editing && editing->focused() && editing->text_component.get() == v.text;
      // An element with zero alpha is not drawn but keeps its entry, so it can still catch the
      // pointer.
      e.drawable = v.color.a > 0;
      e.raycast = g->raycast_target && groups.blocks_raycasts;
    } else if (auto* s = dynamic_cast<Selectable*>(c)) {
      s->RefreshTintLink();
      // This entry has no graphic and stays undrawable; it exists so that the selectable's
      // rectangle can be hit even where no graphic lies.
      Entry& e = entries_.emplace_back();
      e.component = s;
      e.layout = layout;
      e.element.canvas = canvas;
      e.raycast = groups.blocks_raycasts;
    }
  }

  const auto& children = object.children();
  for (size_t i = 0; i < children.size(); ++i) Visit(*children[i], layout, groups, canvas, false);
}

const UiSystem::Entry* UiSystem::TopEntryAt(Vec2 px) {
  Collect();
  // Runs backwards because the last entry drawn is the one on top.
  for (size_t i = entries_.size(); i-- > 0;) {
    const Entry& e = entries_[i];
    if (e.raycast && e.layout.ContainsScreenPoint(px)) return &e;
  }
  return nullptr;
}

Selectable* UiSystem::NearestSelectable(const Entry& entry) const {
  const SceneObject* stop = entry.element.canvas ? entry.element.canvas->scene_object() : nullptr;
  for (const SceneObject* o = entry.component->scene_object(); o; o = o->parent()) {
    for (const auto& c : o->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->IsActiveAndEnabled()) return s;
    // Checked after the components, so a selectable on the root canvas's own object is still found
    // while nothing above it is.
    if (o == stop) break;
  }
  return nullptr;
}

Component* UiSystem::HitTest(Vec2 px) {
  const Entry* e = TopEntryAt(px);
  return e ? e->component : nullptr;
}

Selectable* UiSystem::SelectableAt(Vec2 px) {
  const Entry* e = TopEntryAt(px);
  return e ? NearestSelectable(*e) : nullptr;
}

bool UiSystem::PointerDown(Vec2 px) {
  const Entry* e = TopEntryAt(px);
  Selectable* s = e ? NearestSelectable(*e) : nullptr;
  // Pressing anything but the focused field ends its edit, including a press on empty space, where
  // s is null.
  if (InputField* f = focused_.get(); f && f != s) f->Unfocus();
  // A second press without a release in between lets go of the earlier selectable first, reported
  // as not over it.
  if (Selectable* old = pressed_.get(); old && old != s) old->PointerUp(px, false);
  pressed_ = s;
  if (s) s->PointerDown(px);
  return e != nullptr;
}

void UiSystem::PointerMove(Vec2 px) {
  // The drag goes to the pressed selectable wherever the pointer is, so a slider keeps following
  // outside its rectangle.
  if (Selectable* s = pressed_.get()) s->PointerDrag(px);
}

bool UiSystem::PointerUp(Vec2 px) {
  const Entry* e = TopEntryAt(px);
  const bool over_ui = e != nullptr;
  Selectable* over = e ? NearestSelectable(*e) : nullptr;
  Selectable* s = pressed_.get();
  // Cleared before the call, so code run by the release already sees nothing pressed.
  pressed_.reset();
  if (s) s->PointerUp(px, over == s);
  return over_ui;
}

bool UiSystem::TypeText(std::string_view text) {
  InputField* f = focused_.get();
  if (!f || !f->focused()) return false;
  f->Type(text);
  return true;
}

bool UiSystem::Backspace() {
  InputField* f = focused_.get();
  if (!f || !f->focused()) return false;
  f->Backspace();
  return true;
}

bool UiSystem::Submit() {
  InputField* f = focused_.get();
  if (!f || !f->focused()) return false;
  f->Submit();
  return true;
}

void UiSystem::SetFocusedField(InputField* field) {
  InputField* old = focused_.get();
  // The new field is stored before the old one ends its edit, so code run from Unfocus sees the
  // new focus. Focusing the same field again does not end its edit.
  focused_ = field;
  if (old && old != field) old->Unfocus();
}

}  // namespace engine::ui
