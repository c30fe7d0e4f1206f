/*
 * Keeps two independent process-wide pointers, the installed link and the flow-marker writer; the
 * link is not owned here, so its installer must clear it with Set(nullptr) before destroying it.
 */
#include "game/state/ad_link.h"

#include <utility>

namespace {
AdLink* g_link = nullptr;  // main thread only
AdLink::FlowWriter g_flow_writer = nullptr;
}  // namespace

AdLink* AdLink::Get() { return g_link; }
void AdLink::Set(AdLink* link) { g_link = link; }
AdLink::FlowWriter AdLink::SetFlowWriter(FlowWriter writer) { return std::exchange(g_flow_writer, writer); }
void AdLink::Flow(const std::string& scene, const std::string& identifier, const std::string& value) {
  if (g_flow_writer) g_flow_writer(scene, identifier, value);
}
