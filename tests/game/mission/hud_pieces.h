// The gameplay scene's HUD pieces that can be on screen together while walking a mission: the
// layout checks lay them out at every window size and look for overlaps.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string>& MissionHudPieces() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid for callers that hold it.
  static const std::vector<std::string> pieces = {"/UI/Hud/Coins",
                                                  "/UI/Hud/GearList",
                                                  "/UI/Hud/InfoButton",
                                                  "/UI/Hud/CarDoorButton",
                                                  "/UI/Hud/FlashLightButton",
                                                  "/UI/Hud/Help",
                                                  "/UI/Hud/Tools/PickItemButton",
                                                  "/UI/Hud/Tools/DoorButton",
                                                  "/UI/Hud/Tools/CrowBarButton",
                                                  "/UI/Hud/Tools/LockPickButton",
                                                  "/UI/Hud/Tools/GasButton",
                                                  "/UI/Hud/Tools/SwitchButton",
                                                  "/UI/Messages/InstructionPanel",
                                                  "/UI/Messages/Timer",
                                                  "/UI/ObjectiveCorner/Panel",
                                                  "/UI/Hud/Stealth/Warning",
                                                  "/UI/Hud/Stealth/Caption",
                                                  "/UI/Hud/Stealth/ArrowLeft",
                                                  "/UI/Hud/Stealth/ArrowRight",
                                                  "/UI/Hud/Stealth/Footsteps"};
  return pieces;
}
