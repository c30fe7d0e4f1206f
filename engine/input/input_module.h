// The engine's input module: the one Input of the running engine. The front end starts
// each frame on it (BeginFrame, then its events); scripts and tests inject into it.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine::input {

class InputModule : public EngineModule {
 public:
  explicit InputModule(Engine&) {}
  Input& input() { return input_; }

 private:
  Input input_;
};

// The current engine's input (created on first use).
Input& GetInput();

}  // namespace engine::input
