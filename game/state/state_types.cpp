/*
 * Makes SaveNotice known to the scene-file reader through one registration call.
 */
#include "game/state/state_types.h"

#include "engine/scene_file/field_reader.h"
#include "engine/ui/graphic.h"
#include "game/state/save_notice.h"

void RegisterStateTypes() { engine::scene_file::RegisterComponent<SaveNotice>(); }
