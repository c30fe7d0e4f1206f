/*
 * Builds the gear line and rewrites the label when unit counts change. Update polls through
 * Refresh, which compares the counts with those kept from the last write, while OnEnable forces a
 * write.
 */
#include "game/mission/hud/gear_hud.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/state/gear.h"
#include "game/state/progress.h"

std::string GearHud::Line(const SaveData& save) {
  std::string line;
  for (std::size_t i = 0; i < save.Players.size(); ++i) {
    const int units = Gear::Units(static_cast<int>(i));
    if (units <= 0) continue;
    if (!line.empty()) line += ", ";
    line += save.Players[i].Name;
    if (Gear::IsCounted(save.Players[i].Name)) line += " x" + std::to_string(units);
  }
  return line.empty() ? "Gear: none yet (hideout computer)" : "Gear: " + line;
}

void GearHud::OnEnable() { Refresh(true); }

void GearHud::Update() { Refresh(false); }

void GearHud::Refresh(bool force) {
  // Polled each frame (gear is granted and used up in several rooms): compared in place, so a
  // frame with nothing new allocates nothing.
  const SaveData& save = Progress::EnsureLoaded();
  bool same = !force && shown_.size() == save.Players.size();
  // The zeros only set the size: `same` is already false here, and the loop fills in the real
  // counts.
  if (!same) shown_.assign(save.Players.size(), 0);
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const int units = Gear::Units(static_cast<int>(i));
    same = same && shown_[i] == units;
    // Stored even after a mismatch, so the whole list is current for the next frame's comparison.
    shown_[i] = units;
  }
  if (same) return;
  if (auto* label = scene_object()->GetComponent<engine::ui::TextLabel>()) label->SetText(Line(save));
}
