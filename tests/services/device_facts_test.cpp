// The platform's low-memory warning: from a memory reading, and raised by hand.
#include "services/device_facts.h"

#include <gtest/gtest.h>

namespace {

TEST(LowMemoryTest, WarnsOnTheFallUnderTheFloorAndListenersMayLeave) {
  EXPECT_EQ(services::AvailableMemoryMb("MemTotal: 8000000 kB\nMemAvailable:  512000 kB\n"), 500);
  EXPECT_FALSE(services::AvailableMemoryMb("MemTotal: 8000000 kB\n"));
  EXPECT_FALSE(services::AvailableMemoryMb("MemAvailable: lots\n"));

  int heard = 0, second = 0;
  int id = 0;
  id = services::SubscribeLowMemory([&] {
    ++heard;
    services::UnsubscribeLowMemory(id);
  });
  const int other = services::SubscribeLowMemory([&] { ++second; });
  services::PollMemory(4000);
  services::PollMemory(std::nullopt);
  EXPECT_EQ(heard + second, 0);
  services::PollMemory(services::kLowMemoryFloorMb - 1);
  services::PollMemory(services::kLowMemoryFloorMb - 50);  // still low: no second warning
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(second, 1);
  services::PollMemory(4000);
  services::RaiseLowMemoryWarning();
  EXPECT_EQ(heard, 1);  // it left after the first
  EXPECT_EQ(second, 2);
  services::UnsubscribeLowMemory(other);
}

}  // namespace
