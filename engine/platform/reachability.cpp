// Reachability from getifaddrs, with a process-wide override.
#include "engine/platform/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <map>

namespace engine::platform {
namespace {

// Encoded as -1 for "no override", else the enum's value, so one atomic holds it.
std::atomic<int>& Override() {
  static std::atomic<int> value{-1};
  return value;
}

bool IsCarrierLink(const std::string& name) {
  static const char* const kPrefixes[] = {"wwan", "wwp", "rmnet", "ppp", "ccmni", "pdp"};
  for (const char* prefix : kPrefixes) {
    // rfind with position 0 tests the start of the name only: "wwan0" matches, "xwwan0" does not.
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace

// A carrier link is only remembered while the search goes on, so the order of the list does not
// matter: ppp0 followed by eth0 still gives the local area network.
NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
  NetworkReachability best = NetworkReachability::NotReachable;
  for (const NetworkInterface& i : interfaces) {
    if (!i.up || i.loopback || !i.has_address) continue;
    if (!IsCarrierLink(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    best = NetworkReachability::ReachableViaCarrierDataNetwork;
  }
  return best;
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
  // getifaddrs gives one entry per address, so eth0 can appear several times. Entries are merged
  // by name, and has_address is only ever set to true, so a later entry without an IP address
  // cannot clear it.
  std::map<std::string, NetworkInterface> by_name;
  ifaddrs* list = nullptr;
  // On failure the list is empty, which ReachabilityOf() turns into NotReachable.
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    NetworkInterface& i = by_name[a->ifa_name];
    i.name = a->ifa_name;
    i.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    i.loopback = a->ifa_flags & IFF_LOOPBACK;
    // ifa_addr is null for an interface without an address.
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) {
      i.has_address = true;
    }
  }
  freeifaddrs(list);
  std::vector<NetworkInterface> result;
  for (auto& [name, i] : by_name) result.push_back(i);
  return result;
}

NetworkReachability InternetReachability() {
  const int forced = Override().load();
  // NotReachable is 0, so the test must include zero.
  if (forced >= 0) return static_cast<NetworkReachability>(forced);
  return ReachabilityOf(ListNetworkInterfaces());
}

void SetReachabilityOverride(std::optional<NetworkReachability> value) {
  Override() = value ? static_cast<int>(*value) : -1;
}

}  // namespace engine::platform
