/*
 * Tallies facade calls in one atomic counter per operation; out-of-range values, Op::Count
 * included, are ignored when counting and read as 0.
 */
#include "ads/my_ads_manager.h"

namespace {
std::atomic<int> g_calls[static_cast<int>(My_Ads_Manager::Op::Count)];
}

int My_Ads_Manager::Calls(Op op) {
  const int i = static_cast<int>(op);
  return i >= 0 && i < static_cast<int>(Op::Count) ? g_calls[i].load() : 0;
}

void My_Ads_Manager::ResetCalls() {
  for (std::atomic<int>& c : g_calls) c = 0;
}

void My_Ads_Manager::Count(Op op) {
  const int i = static_cast<int>(op);
  if (i >= 0 && i < static_cast<int>(Op::Count)) ++g_calls[i];
}
