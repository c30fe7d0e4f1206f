// Tests of network reachability from interface lists and its override.
#include "engine/platform/reachability.h"

#include <gtest/gtest.h>

namespace engine::platform {
namespace {

using R = NetworkReachability;

// Checks the choice of network kind in two ways: ReachabilityOf is a plain function of a list, so
// made-up interfaces cover its cases, while the other tests query the machine they run on. The
// override is process-wide state and has to be cleared again before a test ends.
TEST(ReachabilityTest, DecidesFromInterfaces) {
  // The flags after the name are up, loopback and has_address. An interface counts only if it is
  // up, has an address and is not loopback.
  const NetworkInterface lo{"lo", true, true, true};
  const NetworkInterface eth{"eth0", true, false, true};
  const NetworkInterface wifi{"wlp2s0", true, false, true};
  const NetworkInterface modem{"wwan0", true, false, true};
  const NetworkInterface eth_down{"eth0", false, false, true};
  const NetworkInterface eth_no_address{"eth0", true, false, false};
  struct Case {
    std::vector<NetworkInterface> interfaces;
    R expected;
  } cases[] = {
      {{}, R::NotReachable},
      {{lo}, R::NotReachable},
      {{lo, eth_down}, R::NotReachable},
      {{lo, eth_no_address}, R::NotReachable},
      {{lo, eth}, R::ReachableViaLocalAreaNetwork},
      {{wifi}, R::ReachableViaLocalAreaNetwork},
      {{lo, modem}, R::ReachableViaCarrierDataNetwork},
      {{modem, wifi}, R::ReachableViaLocalAreaNetwork},  // the local link wins whatever the order
      {{wifi, modem}, R::ReachableViaLocalAreaNetwork},
      {{{"ppp0", true, false, true}}, R::ReachableViaCarrierDataNetwork},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ReachabilityOf(cases[i].interfaces), cases[i].expected) << i;
}

TEST(ReachabilityTest, OverrideWinsUntilCleared) {
  // Read before any override, since the real answer depends on the machine and can only be
  // compared with itself.
  const R actual = InternetReachability();
  for (R forced : {R::NotReachable, R::ReachableViaCarrierDataNetwork, R::ReachableViaLocalAreaNetwork}) {
    SetReachabilityOverride(forced);
    EXPECT_EQ(InternetReachability(), forced);
  }
  SetReachabilityOverride(std::nullopt);
  EXPECT_EQ(InternetReachability(), actual);
}

TEST(ReachabilityTest, ListsTheLoopbackInterface) {
  bool found = false;
  // Relies on the host having a loopback interface with an address.
  for (const NetworkInterface& i : ListNetworkInterfaces()) found |= i.loopback && i.has_address;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace engine::platform
