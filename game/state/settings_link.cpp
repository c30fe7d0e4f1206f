/*
 * Keeps two process-wide slots of function pointers, filled by the Install functions, and forwards
 * each request through them; an empty slot gives the default or does nothing.
 */
#include "game/state/settings_link.h"

namespace SettingsLink {
namespace {
Source& TheSource() {
  static Source source;
  return source;
}
// Returns a reference to the stored pointer itself, so InstallWalkers can assign through it.
void (*&Walkers())(const WalkChoices&) {
  static void (*apply)(const WalkChoices&) = nullptr;
  return apply;
}
}  // namespace

void InstallSource(const Source& source) { TheSource() = source; }
void InstallWalkers(void (*apply)(const WalkChoices&)) { Walkers() = apply; }

bool Captions() { return TheSource().captions ? TheSource().captions() : true; }

void ApplyStoredBindings() {
  if (TheSource().apply_stored_bindings) TheSource().apply_stored_bindings();
}

void ApplyWalkChoices(const WalkChoices& choices) {
  if (Walkers()) Walkers()(choices);
}

}  // namespace SettingsLink
