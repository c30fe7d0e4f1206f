// Paints the retained UI (engine/ui) with the 2D canvas: every visible text label and
// image, bottom first, with its colour, alpha, rotation and fill; a caret in a focused field.
#pragma once

#include "engine/render/canvas2d.h"
#include "engine/ui/ui_system.h"

namespace engine::render {

// Draws one frame of `ui` onto `canvas` (between the canvas's NewFrame and Render).
void PaintUi(ui::UiSystem& ui, Canvas2D& canvas, double time_seconds);

}  // namespace engine::render
