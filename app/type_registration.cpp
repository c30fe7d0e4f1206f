// Registers every component type the scene files may name.
#include "ads/ad_controller.h"
#include "analytics/veltroma_analysis_manager.h"
#include "app/ad_link_adapter.h"
#include "app/game_app.h"
#include "engine/audio/audio_source.h"
#include "engine/fx/fx_types.h"
#include "engine/physics/physics_module.h"
#include "engine/render/render_types.h"
#include "engine/tween/register_tween.h"
#include "engine/ui/register_ui.h"
#include "game/game_types.h"
#include "services/consent.h"
#include "ui/button_shortcut.h"
#include "ui/list_utility.h"
#include "ui/ui_utility.h"

namespace app {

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
  RegisterGameTypes();
  services::RegisterServiceTypes();
  RegisterAnalyticsTypes();
  RegisterAdTypes();
  InstallAdLinkAdapter();
}

}  // namespace app
