// A temporary folder that is the engine's data folder (save file, preferences, configuration
// overrides) while the object lives; afterwards the data folder goes back to the environment's
// choice and the folder is removed.
#pragma once

#include <string>

#include "engine/platform/application.h"
#include "tests/support/temp_dir.h"

namespace test_support {

class DataDir : public TempDir {
 public:
  explicit DataDir(const std::string& label = "test") : TempDir(label) {
    engine::platform::SetPersistentDataPath(path());
  }
  ~DataDir() { engine::platform::SetPersistentDataPath(""); }
};

}  // namespace test_support
