#include "game/state/ad_link.h"

namespace {
AdLink* g_link = nullptr;  // main thread only
AdLink::FlowWriter g_flow_writer = nullptr;
}

AdLink* AdLink::Get() { return g_link; }
void AdLink::Set(AdLink* link) { g_link = link; }
void AdLink::SetFlowWriter(FlowWriter writer) { g_flow_writer = writer; }
void AdLink::Flow(const std::string& scene, const std::string& identifier, const std::string& value) {
  if (g_flow_writer) g_flow_writer(scene, identifier, value);
}
