// Registers the UI component types, their scene-file fields and designer operations.
// The program calls it once at start; calling it again changes nothing.
#pragma once

namespace engine::ui {

void RegisterUiTypes();

}  // namespace engine::ui
