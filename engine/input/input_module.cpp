#include "engine/input/input_module.h"

namespace engine::input {

Input& GetInput() {
  static Input detached;  // only when no engine exists (tools, early start-up)
  Engine* e = Engine::Current();
  return e ? e->Module<InputModule>().input() : detached;
}

}  // namespace engine::input
