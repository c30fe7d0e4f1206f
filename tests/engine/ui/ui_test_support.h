// A live engine with one canvas at the reference resolution, and builders for UI
// elements placed by anchors, so the tests read as layouts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace engine::ui::testing {

struct Place {
  Vec2 anchor_min{0, 0};
  Vec2 anchor_max{0, 0};
  Vec2 pivot{0, 0};
  Vec2 position{};
  Vec2 size{100, 100};
};

class UiTest : public ::testing::Test {
 public:
  UiTest() {
    SetLogEcho(false);
    canvas_object = engine.active_scene().CreateRoot("Canvas");
    canvas = canvas_object->AddComponent<Canvas>();
  }

  // An element under `parent` (the canvas when null) with a UiRect placed as given.
  SceneObject* Element(const std::string& name, const Place& p, SceneObject* parent = nullptr) {
    SceneObject* o = (parent ? parent : canvas_object)->CreateChild(name);
    UiRect* r = o->AddComponent<UiRect>();
    r->anchor_min = p.anchor_min;
    r->anchor_max = p.anchor_max;
    r->pivot = p.pivot;
    r->anchored_position = p.position;
    r->size_delta = p.size;
    return o;
  }

  UiSystem& ui() { return engine.Module<UiSystem>(); }

  Engine engine;
  SceneObject* canvas_object = nullptr;
  Canvas* canvas = nullptr;
};

inline void ExpectRect(const Rect& got, const Rect& want, const char* what = "") {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3) << what;
}

}  // namespace engine::ui::testing
