// What the program runs on: a window with rendering, sound and input, or nothing at all
// (headless: fixed frame step, null renderer and audio).
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "app/script.h"
#include "engine/core/engine.h"

namespace app {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Before the first scene loads: create the window, devices and engine modules. The window
  // may still be coming up on a helper thread while the scene loads.
  virtual bool Open(engine::Engine& engine, const Options& options, std::string* error) = 0;
  // After the first scene has loaded, before the first frame: the window is up and ready to
  // draw (false, with the reason, when it could not open).
  virtual bool Ready(std::string*) { return true; }
  // Pumps events; false when the player closed the window.
  virtual bool BeginFrame() = 0;
  // Seconds of this frame step.
  virtual float FrameDelta() = 0;
  // Writes the last drawn frame as a PNG.
  virtual bool Screenshot(const std::string& path, std::string* error) = 0;
  // Script actions that need this front end (key, aim, screenshot).
  virtual void AddScriptActions(ScriptRunner& runner) = 0;
  // A headless run ends when its script ends; a windowed one goes on with the player.
  virtual bool EndsWithScript() const = 0;
  // How many frames have been drawn and shown so far: a window draws only frames that differ
  // from the picture it shows (headless ones draw none).
  virtual long FramesShown() const { return 0; }
};

std::unique_ptr<Frontend> MakeHeadlessFrontend();
// Null when this build has no windowed front end.
std::unique_ptr<Frontend> MakeWindowFrontend();

}  // namespace app
