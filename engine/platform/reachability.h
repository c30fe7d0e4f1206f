// Network reachability: whether the machine has a usable network link and of which kind. It
// says nothing about whether a given site answers; the connectivity check does that.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// One network interface as the system lists it, reduced to what reachability needs.
struct NetworkInterface {
  std::string name;
  bool up = false;  // administratively up and running
  bool loopback = false;
  bool has_address = false;  // an IPv4 or IPv6 address is assigned
};

// From the machine's interfaces, unless an override is set.
NetworkReachability InternetReachability();
// Forces the answer (tests, an offline setting); nullopt goes back to the interfaces.
void SetReachabilityOverride(std::optional<NetworkReachability> value);

// The decision itself: any non-loopback interface that is up with an address makes the machine
// reachable; a local area link wins over a mobile data one (wwan, rmnet, ppp, ...).
NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces);
// The machine's interfaces, one entry per name.
std::vector<NetworkInterface> ListNetworkInterfaces();

}  // namespace engine::platform
