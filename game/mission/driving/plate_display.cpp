#include "game/mission/driving/plate_display.h"

#include "engine/render/block_text.h"
#include "game/state/progress.h"

void PlateDisplay::Update() {
  // Never loads: before this run has read the save there is no plate of the player's to show.
  const SaveData* save = Progress::IfLoaded();
  if (!save) return;
  const std::string& plate = save->NoPlateTxt;
  for (const auto& p : plates)
    if (engine::render::BlockText* text = p.get(); text && text->text != plate) text->SetText(plate);
}
