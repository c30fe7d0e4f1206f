// The windowed front end: an SDL window with OpenGL, the 3D scene and the UI drawn whenever
// they change, sound on the audio device, keyboard, mouse and gamepads. Mouse look captures the
// pointer while walking; Tab frees it for the on-screen buttons, a click on the world takes
// it again.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "app/frontend.h"
#include "app/script_actions.h"
#include "engine/audio/audio_module.h"
#include "engine/core/log.h"
#include "engine/input/input_module.h"
#include "engine/physics/first_person_controller.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/display.h"
#include "engine/platform/preference_store.h"
#include "engine/render/canvas2d.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/frame_recorder.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"
#include "game/lockpick/lock_manager.h"
#include "game/menus/game_settings.h"
#include "game/menus/ui_handler.h"
#include "services/banner_ad_overlay.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

class WindowFrontend final : public Frontend {
 public:
  ~WindowFrontend() override {
    if (!opened_) {
      // A run that ended before its window was taken over: the helper is waited for, and the
      // context taken back here so that everything closes as usual.
      if (opening_.valid()) opening_.wait();
      if (window_.Handle()) SDL_GL_MakeCurrent(window_.Handle(), window_.GlContext());
    }
    if (engine_) {
      engine_->RemovePhaseHook(input_hook_);
      engine_->RemovePhaseHook(render_hook_);
      if (auto* sr = engine_->FindModule<engine::render::SceneRenderer>()) sr->Attach(nullptr);
    }
    canvas_.reset();
    recorder_.reset();
    renderer_.reset();
    window_.Close();
  }

  bool Open(engine::Engine& engine, const Options& options, std::string* error) override {
    engine_ = &engine;
    // SDL would fall back to an invisible off-screen driver; a player wants to hear why
    // nothing shows instead.
    auto unset = [](const char* name) {
      const char* v = std::getenv(name);
      return !v || !*v;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
      *error = "no display found (DISPLAY is not set); run it with --headless to play without a window";
      return false;
    }
    // The UI's fonts are rasterised on a helper thread while the window opens.
    engine::render::CanvasOptions co;
    co.picture_folder = engine::platform::ContentPath() + "/pictures";
    try {
      fonts_ = std::async(std::launch::async, [co] { return engine::render::GlCanvas2D::PrepareFonts(co); });
    } catch (const std::system_error&) {
      // no thread to be had: the canvas rasterises them itself
    }
    engine::render::WindowOptions wo;
    wo.title = engine::platform::Application().product_name;
    wo.width = options.width;
    wo.height = options.height;
    fullscreen_setting_ = GameSettings::Fullscreen();
    wo.fullscreen = options.fullscreen || fullscreen_setting_;
    // The window, its OpenGL context, the renderer and the UI canvas come up on a helper thread
    // while the first scene loads on this one: both are mostly work for the processor (loading
    // the GL driver; parsing and building the scene), and neither needs the other. Nothing else
    // touches SDL or GL until Ready() has taken the finished window over to this thread.
    auto open = [this, wo, co] { return OpenWindow(wo, co); };
    try {
      opening_ = std::async(std::launch::async, open);
    } catch (const std::system_error&) {
      opening_ = std::async(std::launch::deferred, open);  // no thread to be had: opens in Ready()
    }
    return true;
  }

  bool Ready(std::string* error) override {
    if (opened_) return true;
    if (!opening_.valid() || !opening_.get()) {
      *error = open_error_;
      return false;
    }
    // The helper thread let go of the context: it is this thread's from now on.
    SDL_GL_MakeCurrent(window_.Handle(), window_.GlContext());
    opened_ = true;
    engine::Engine& engine = *engine_;
    // The scene is written down each frame and drawn only when it changed (see Draw).
    recorder_ = std::make_unique<engine::render::FrameRecorder>(*renderer_);
    engine.Module<engine::render::SceneRenderer>().Attach(recorder_.get());
    engine::input::Input& input = engine::input::GetInput();
    input.OpenGamepads();
    // The sound device answers while the first frame is made (after the other SDL parts have
    // started: SDL's start-up of a part is not to be run on two threads at once).
    engine.Module<engine::audio::AudioModule>().OpenDeviceInBackground();
    input.SetWindowSize(window_.Width(), window_.Height());
    // ---- frame limiter (from the preference store); the player's key bindings are applied by
    // the game at every scene start, once its own actions exist
    ApplyDisplayRequests();
    window_.SetFocusChanged([&engine](bool focused) { engine.SetFocus(focused); });
    input_hook_ = engine.AddPhaseHook(engine::Phase::Input, [this] { FeedUi(); });
    render_hook_ = engine.AddPhaseHook(engine::Phase::Render, [this] { Draw(); });
    last_ = Clock::now();
    return true;
  }

  bool BeginFrame() override {
    // A caller that went straight on from Open takes the window over here.
    if (std::string error; !opened_ && !Ready(&error)) {
      engine::LogError(error);
      return false;
    }
    engine::input::Input& input = engine::input::GetInput();
    input.BeginFrame();
    window_.PollEvents([&](const SDL_Event& e) {
      input.HandleSdlEvent(e);
      if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        if (e.key.keysym.sym == SDLK_F11) GameSettings::SetFullscreen(!window_.IsFullscreen());
        if (e.key.keysym.sym == SDLK_TAB) SetCaptured(!input.MouseCaptured());
        if (e.key.keysym.sym == SDLK_ESCAPE && UIHandler::Instance) {
          // The pause panel opens and covers the middle, which frees the mouse; closing it
          // gives mouse look back.
          input.SetMouseCaptured(false);
          user_released_ = false;
        } else if (e.key.keysym.sym == SDLK_ESCAPE && input.MouseCaptured()) {
          SetCaptured(false);
        }
      }
    });
    // The game's wishes for the display (frame-rate target, screen sleep), when they change.
    if (engine::platform::DisplayRequestsVersion() != display_requests_) ApplyDisplayRequests();
    // Fullscreen is a setting of the menus (and F11): the window follows when it changes.
    if (const bool want = GameSettings::Fullscreen(); want != fullscreen_setting_) {
      fullscreen_setting_ = want;
      window_.SetFullscreen(want);
    }
    input.SetWindowSize(window_.Width(), window_.Height());
    if (auto* ui = engine::ui::UiSystem::Current())
      ui->SetScreenSize({static_cast<float>(window_.Width()), static_cast<float>(window_.Height())});
    return !window_.QuitRequested();
  }

  float FrameDelta() override {
    const Clock::time_point now = Clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    if (first_) {
      first_ = false;
      return 1.0f / 60.0f;
    }
    return dt < 0 ? 0 : (dt > 0.1f ? 0.1f : dt);
  }

  bool Screenshot(const std::string& path, std::string* error) override {
    // Draws the frame once more without moving time, and keeps it before it is shown.
    pending_shot_ = path;
    engine_->Step(0);
    if (!shot_ok_) *error = "could not write the screenshot " + path;
    return shot_ok_;
  }

  void AddScriptActions(ScriptRunner& runner) override {
    AddCommonScriptActions(runner, *engine_);
    runner.SetHandler("screenshot", [this, &runner](const ScriptLine& line, std::string* error) {
      if (line.args.size() != 1) {
        *error = "screenshot takes a file name";
        return false;
      }
      pending_shot_ = line.args[0];
      runner.WaitFrames(1);
      return true;
    });
    // A left click at window pixels, fed through the input as the mouse would.
    runner.SetHandler("click", [](const ScriptLine& line, std::string* error) {
      float xy[2] = {};
      bool ok = line.args.size() == 2;
      for (size_t i = 0; ok && i < 2; ++i) {
        const std::string& a = line.args[i];
        auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), xy[i]);
        ok = ec == std::errc() && p == a.data() + a.size() && std::isfinite(xy[i]);
      }
      if (!ok) {
        *error = "click takes two pixel coordinates";
        return false;
      }
      engine::input::Input& input = engine::input::GetInput();
      input.InjectMouseMove({xy[0], xy[1]});
      input.InjectMouseButton(engine::input::MouseButton::Left, true);
      input.InjectMouseButton(engine::input::MouseButton::Left, false);
      return true;
    });
  }

  bool EndsWithScript() const override { return false; }
  long FramesShown() const override { return frames_shown_; }

 private:
  // Walking and looking around: not while the lock-pick minigame is up (its keys are buttons).
  bool WalkingPlayerActive() const {
    return engine_->FindComponent<engine::physics::FirstPersonController>() != nullptr &&
           engine_->FindComponent<LockManager>() == nullptr;
  }

  void SetCaptured(bool on) {
    engine::input::GetInput().SetMouseCaptured(on);
    user_released_ = !on;
  }

  // Pointer and keyboard input for the retained UI; the world gets what the UI did not take.
  void FeedUi() {
    engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    if (!ui) return;
    engine::input::Input& input = engine::input::GetInput();
    if (!input.MouseCaptured()) {
      for (const auto& p : input.PointerEvents()) {
        switch (p.phase) {
          case engine::input::PointerPhase::Down:
            // Banners stand above the game and its UI, as the SDK's own views would.
            if (services::BannerAdOverlay::PointerDown(p.position, ui->screen_size())) break;
            if (!ui->PointerDown(p.position) && WalkingPlayerActive() && p.pointer == 0) SetCaptured(true);
            break;
          case engine::input::PointerPhase::Move:
            ui->PointerMove(p.position);
            break;
          case engine::input::PointerPhase::Up:
            ui->PointerUp(p.position);
            break;
        }
      }
    }
    // Walking captures the mouse for looking around unless the player freed it, or a panel
    // covers the middle of the screen (the welcome and result panels want their buttons clicked).
    const bool walking = WalkingPlayerActive();
    const bool panel_up = ui->IsPointerOverUi(ui->screen_size() * 0.5f);
    const bool look = walking && !panel_up && !ui->focused_field();
    if (look && !user_released_ && !input.MouseCaptured()) input.SetMouseCaptured(true);
    if (!look && input.MouseCaptured()) input.SetMouseCaptured(false);
    if (ui->focused_field()) {
      if (!input.TextInputActive()) input.StartTextInput();
      if (input.MouseCaptured()) input.SetMouseCaptured(false);
      if (!input.TextThisFrame().empty()) ui->TypeText(input.TextThisFrame());
      if (input.PressedOrRepeated("Backspace")) ui->Backspace();
      if (input.PressedThisFrame("Return")) ui->Submit();
    } else if (input.TextInputActive()) {
      input.StopTextInput();
    }
  }

  // Every frame writes down its 3D scene and builds its UI's draw lists, which costs little; the
  // rasteriser, which costs the most, only runs when either differs from the picture on screen
  // (or that picture was lost, or a screenshot wants it). A still screen (a menu, a pause panel)
  // thus rests between changes, and a hidden or minimised window draws nothing at all. The game
  // steps on as ever: only the drawing rests.
  void Draw() {
    const Clock::time_point draw_start = Clock::now();
    const int w = window_.Width(), h = window_.Height();
    // "RenderScale" may change in the menus at any time: a fixed scale applies at once, "auto"
    // starts from full resolution and lets the controller follow the frame times.
    const float setting = GameSettings::RenderScale();
    const bool automatic = setting <= 0;
    if (automatic && !auto_scale_) dynamic_scale_.Reset(1.0f);
    auto_scale_ = automatic;
    renderer_->SetRenderScale(automatic ? dynamic_scale_.scale() : setting);
    engine_->Module<engine::render::SceneRenderer>().RenderFrame(w, h);
    if (canvas_) {
      canvas_->NewFrame();
      if (auto* ui = engine::ui::UiSystem::Current()) {
        ui->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        engine::render::PaintUi(*ui, *canvas_, engine_->time().unscaled_time);
      }
      // The UI canvas's scale (reference 1280x720) is the density banners and other dp sizes use.
      engine::platform::SetScreenDpi(160.0f * std::min(w / 1280.0f, h / 720.0f));
      engine::render::SetGuiCanvas(canvas_.get());
      engine_->RunGuiPass();
      engine::render::SetGuiCanvas(nullptr);
      canvas_->EndDrawing();
    }
    const bool shot = !pending_shot_.empty();
    if (!shot && !window_.Visible()) {
      LimitFrameRate();
      return;
    }
    const bool lost = window_.TakePictureLost();
    // Both asked every frame: each keeps what it compares the next frame with.
    const bool same_scene = recorder_->SameAsReplayed();
    const bool same_ui = !canvas_ || canvas_->SameAsShown();
    if (same_scene && same_ui && !lost && !shot) {
      LimitFrameRate();
      return;
    }
    recorder_->Replay();
    if (canvas_) canvas_->Render();
    if (shot) {
      shot_ok_ = renderer_->SavePng(pending_shot_);
      if (shot_ok_) engine::Log("Screenshot written to " + pending_shot_);
      pending_shot_.clear();
    }
    if (auto_scale_) {
      // The frame's own work, without the wait for the display that the swap may add.
      renderer_->Finish();
      dynamic_scale_.Update(std::chrono::duration<float, std::milli>(Clock::now() - draw_start).count());
    }
    window_.Swap();
    ++frames_shown_;
    LimitFrameRate();
  }

  // With vsync the swap already waits for the display; without it (or faster than the cap) the
  // frame waits out the rest of its period, so an idle game does not spin a core.
  void LimitFrameRate() {
    if (frame_period_ == Clock::duration::zero()) return;
    const Clock::time_point now = Clock::now();
    if (now < next_frame_) std::this_thread::sleep_until(next_frame_);
    next_frame_ = std::max(now, next_frame_) + frame_period_;
  }

  // The frame limiter and the screen saver as the game asks: the player's "FrameRateCap"
  // preference when set (0 turns the limiter off), else the game's frame-rate target, else
  // kDefaultFrameRateCap; the screen kept awake or left to the desktop's settings.
  void ApplyDisplayRequests() {
    display_requests_ = engine::platform::DisplayRequestsVersion();
    const engine::platform::PreferenceStore& prefs = engine::platform::Preferences();
    const int target = engine::platform::TargetFrameRate();
    const int cap = prefs.HasKey("FrameRateCap") ? prefs.GetInt("FrameRateCap", kDefaultFrameRateCap)
                    : target > 0                 ? target
                                                 : kDefaultFrameRateCap;
    frame_period_ = cap <= 0 ? Clock::duration::zero()
                             : std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(1.0 / std::clamp(cap, 30, 1000)));
    const bool may_sleep = engine::platform::ApplyScreenSleep();
    engine::Log("Display: " +
                (cap <= 0 ? std::string("no frame limit")
                          : "up to " + std::to_string(std::clamp(cap, 30, 1000)) + " frames a second") +
                (may_sleep ? "; the screen may sleep" : "; the screen is kept awake"));
  }

  // On the helper thread (or in Ready() without one): the window, the renderer and the canvas,
  // then the context let go for the main thread to take.
  bool OpenWindow(const engine::render::WindowOptions& wo, const engine::render::CanvasOptions& co) {
    if (!window_.Open(wo)) {
      open_error_ = window_.Error() + "; run it with --headless to play without a window";
      return false;
    }
    renderer_ = engine::render::GlRenderer::Create();
    if (renderer_)
      canvas_ = engine::render::GlCanvas2D::Create(window_, co, fonts_.valid() ? fonts_.get() : nullptr);
    else
      open_error_ = "OpenGL could not start; run it with --headless";
    SDL_GL_MakeCurrent(window_.Handle(), nullptr);
    return renderer_ != nullptr;
  }

  static constexpr int kDefaultFrameRateCap = 144;  // "FrameRateCap" preference; 0 turns it off
  uint64_t display_requests_ = 0;
  Clock::duration frame_period_{};
  Clock::time_point next_frame_{};
  engine::Engine* engine_ = nullptr;
  bool fullscreen_setting_ = false;  // the stored setting the window last followed
  // Dynamic resolution for "RenderScale" "auto": 0.5..1 of the window, aiming at 60 frames a second.
  engine::render::DynamicResolution dynamic_scale_{{GameSettings::kMinRenderScale, 1.0f}};
  bool auto_scale_ = false;
  engine::render::Window window_;
  std::future<engine::render::GlCanvas2D::PreparedFonts> fonts_;  // rasterised on another helper
  std::future<bool> opening_;                                     // the window coming up on the helper thread
  std::string open_error_;
  bool opened_ = false;  // Ready() has taken the window over
  std::unique_ptr<engine::render::GlRenderer> renderer_;
  std::unique_ptr<engine::render::FrameRecorder> recorder_;
  std::unique_ptr<engine::render::GlCanvas2D> canvas_;
  int input_hook_ = 0;
  int render_hook_ = 0;
  Clock::time_point last_;
  bool first_ = true;
  bool user_released_ = false;
  std::string pending_shot_;
  bool shot_ok_ = false;
  long frames_shown_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend() { return std::make_unique<WindowFrontend>(); }

}  // namespace app
