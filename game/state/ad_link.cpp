#include "game/state/ad_link.h"

namespace {
AdLink* g_link = nullptr;  // main thread only
}

AdLink* AdLink::Get() { return g_link; }
void AdLink::Set(AdLink* link) { g_link = link; }
