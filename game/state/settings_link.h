// The player's settings as the rooms that act on them see them. The settings page (game/menus)
// owns the choices and installs its readers here when its types register; the walking player
// (game/mission) installs how its choices reach the walkers when its types register. Without
// an installed reader a setting is at its default; without an installed walker nothing moves.
#pragma once

struct WalkChoices {
  bool crouchToggle = false;  // a press flips crouch instead of holding it
  bool sprintToggle = false;
  bool headBob = true;
};

namespace SettingsLink {

struct Source {
  bool (*captions)() = nullptr;               // captions on
  void (*apply_stored_bindings)() = nullptr;  // the player's key bindings onto the live input
};
// Installed by the settings page (one source; a second install replaces the first).
void InstallSource(const Source& source);
// Installed by the walking player: puts the choices on every walker of the running scenes.
void InstallWalkers(void (*apply)(const WalkChoices&));

// Captions on (on when no source is installed).
bool Captions();
// The stored key bindings onto the live input (nothing without a source).
void ApplyStoredBindings();
// The walking choices onto every walker (nothing without an installed walker).
void ApplyWalkChoices(const WalkChoices& choices);

}  // namespace SettingsLink
