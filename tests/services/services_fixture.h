// A temporary data folder for the service stand-ins, and a pump for answers that come back
// through the main-thread dispatcher.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"

// Gives each test its own data folder and log capture, and removes the folder afterwards. Service
// answers arrive through the dispatcher, so a test starts a request and then calls PumpUntil,
// which runs them on the test's own thread.
class ServicesFixture : public ::testing::Test {
 protected:
  ServicesFixture() {
    engine::SetLogEcho(false);
    char tmpl[] = "/tmp/sablewick-services-XXXXXX";
    data_dir = mkdtemp(tmpl);
    engine::platform::SetPersistentDataPath(data_dir);
  }
  ~ServicesFixture() override {
    // Runs leftover callbacks while the data path still points at the test's folder, before that
    // folder is removed.
    engine::platform::Dispatcher().RunPending();
    engine::platform::SetPersistentDataPath("");
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
  }
  bool PumpUntil(const std::function<bool()>& done, double wall_seconds = 15) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      engine::platform::Dispatcher().RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Write(const std::string& name, const std::string& text) {
    // On failure ASSERT_TRUE leaves only Write; the calling test goes on.
    ASSERT_TRUE(engine::platform::WriteFileAtomic(data_dir + "/" + name, text));
  }

  std::string data_dir;
  engine::LogCapture log;
};
