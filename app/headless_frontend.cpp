// The headless front end: no window, no sound device; the same frame loop at 1/60 s.
#include "app/frontend.h"
#include "app/script_actions.h"
#include "engine/input/input_module.h"

namespace app {
namespace {

class HeadlessFrontend final : public Frontend {
 public:
  // Cannot fail and never touches the error string. It must run before AddScriptActions, which
  // dereferences the engine pointer stored here.
  bool Open(engine::Engine& engine, const Options&, std::string*) override {
    engine_ = &engine;
    return true;
  }
  bool BeginFrame() override {
    engine::input::GetInput().BeginFrame();
    return true;
  }
  // A constant rather than measured time, so 60 frames add up to one second however fast the
  // machine gets through them.
  float FrameDelta() override { return 1.0f / 60.0f; }
  bool Screenshot(const std::string&, std::string* error) override {
    *error = "a screenshot needs a window; run without --headless";
    return false;
  }
  void AddScriptActions(ScriptRunner& runner) override {
    AddCommonScriptActions(runner, *engine_);
    // Without this handler a script that uses screenshot would be refused at load as an unknown
    // action.
    runner.SetHandler("screenshot", [](const ScriptLine&, std::string* error) {
      *error = "screenshot needs a window; run without --headless";
      return false;
    });
  }
  bool EndsWithScript() const override { return true; }

 private:
  engine::Engine* engine_ = nullptr;
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace app
