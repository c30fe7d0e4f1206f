/*
 * Copies the saved plate text to the listed plates every frame, calling SetText only where the
 * text differs.
 */
#include "game/mission/plate_display.h"

#include "engine/render/block_text.h"
#include "game/state/save_data.h"

void PlateDisplay::Update() {
  if (!SaveData::Instance) return;
  const std::string& plate = SaveData::Instance->NoPlateTxt;
  for (const auto& p : plates)
    if (engine::render::BlockText* text = p.get(); text && text->text != plate) text->SetText(plate);
}
