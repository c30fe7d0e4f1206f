// A temporary data folder for the service stand-ins, and a pump for answers that come back
// through the main-thread dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/dispatcher.h"
#include "engine/platform/files.h"
#include "tests/support/data_dir.h"
#include "tests/support/reset_services.h"

// Brackets each test with a reset of the service state, the first made once the member data folder
// is in place. Callbacks queued on the dispatcher run inside PumpUntil, on the calling thread.
class ServicesFixture : public ::testing::Test {
 protected:
  ServicesFixture() { test_support::ResetServicesState(); }
  ~ServicesFixture() override {
    // Leftover callbacks run here, while the data folder and log members still exist.
    engine::platform::Dispatcher().RunPending();
    test_support::ResetServicesState();
  }
  bool PumpUntil(const std::function<bool()>& done, double wall_seconds = 15) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching anything.
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      engine::platform::Dispatcher().RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Write(const std::string& name, const std::string& text) {
    // A failed ASSERT returns from Write only; the calling test goes on.
    ASSERT_TRUE(engine::platform::WriteFileAtomic(data_dir + "/" + name, text));
  }

  const test_support::DataDir data_folder{"services"};
  // Must stay declared after data_folder, whose path it reads.
  const std::string data_dir = data_folder.path();
  engine::LogCapture log;
};
