// Registers every component type the scene files may name, and the game's generated sounds.
#include "ads/ad_controller.h"
#include "analytics/log_events.h"
#include "analytics/register_analytics.h"
#include "app/ad_link_adapter.h"
#include "app/game_app.h"
#include "engine/audio/audio_source.h"
#include "engine/fx/fx_types.h"
#include "engine/physics/physics_module.h"
#include "engine/render/render_types.h"
#include "engine/tween/register_tween.h"
#include "engine/ui/register_ui.h"
#include "game/hideout/hideout_types.h"
#include "game/lockpick/lockpick_types.h"
#include "game/menus/menu_types.h"
#include "game/mission/mission_types.h"
#include "game/sounds/sound_catalogue.h"
#include "game/state/ad_link.h"
#include "game/state/state_types.h"
#include "services/consent.h"
#include "ui_toolkit/button_shortcut.h"
#include "ui_toolkit/list_utility.h"
#include "ui_toolkit/ui_utility.h"

namespace app {
namespace {
// Passes a flow marker from AdLink on to the event log. The LogEvents instance is fetched at each
// call, not when the function is installed.
void WriteFlowMarker(const std::string& scene, const std::string& identifier, const std::string& value) {
  LogEvents::Instance()->Event(scene, identifier, value);
}
}  // namespace

// The calls run from the engine's types through the toolkit and the game to services, analytics
// and ads. ScriptRunner's call action finds operations through the type registry and skips
// components whose type is absent, so a new group of types needs its call here to be reachable
// from scripts.
void RegisterAllTypes() {
  engine::ui::RegisterUiTypes();
  engine::tween::RegisterTweenTypes();
  engine::audio::RegisterAudioTypes();
  engine::physics::RegisterPhysicsTypes();
  engine::render::RegisterRenderTypes();
  engine::fx::RegisterFxTypes();
  RegisterToolkitTypes();
  RegisterSingletonTypes();
  RegisterUiAnimationTypes();
  // The game: one list per room, the state layer first.
  RegisterStateTypes();
  RegisterMissionTypes();
  RegisterLockpickTypes();
  RegisterMenuTypes();
  RegisterHideoutTypes();
  RegisterGameSounds();
  services::RegisterServiceTypes();
  RegisterAnalyticsTypes();
  RegisterAdTypes();
  InstallAdLinkAdapter();
  // Hands AdLink a plain function, so markers written through it end up in LogEvents.
  AdLink::SetFlowWriter(&WriteFlowMarker);
}

}  // namespace app
