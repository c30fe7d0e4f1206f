/*
 * Holds the installed host beside a reference to its behaviour, and hands the host out only while
 * that reference is live.
 */
#include "ads/ad_host.h"

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace {
AdHost* g_host = nullptr;                    // main thread only
engine::Ref<engine::Behaviour> g_behaviour;  // g_host's behaviour
}  // namespace

AdHost* AdHost::Get() { return g_behaviour ? g_host : nullptr; }

void AdHost::Install(AdHost* host, engine::Behaviour* behaviour) {
  g_host = behaviour ? host : nullptr;
  g_behaviour = behaviour;
}
