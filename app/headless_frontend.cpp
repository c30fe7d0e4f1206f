// The headless front end: no window, no sound device; the same frame loop at 1/60 s.
#include "app/frontend.h"

namespace app {
namespace {

class HeadlessFrontend final : public Frontend {
 public:
  bool Open(engine::Engine&, const Options&, std::string*) override { return true; }
  bool BeginFrame() override { return true; }
  float FrameDelta() override { return 1.0f / 60.0f; }
  bool Screenshot(const std::string&, std::string* error) override {
    *error = "a screenshot needs a window; run without --headless";
    return false;
  }
  void AddScriptActions(ScriptRunner& runner) override {
    runner.SetHandler("screenshot", [](const ScriptLine&, std::string* error) {
      *error = "screenshot needs a window; run without --headless";
      return false;
    });
  }
  bool EndsWithScript() const override { return true; }
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace app
