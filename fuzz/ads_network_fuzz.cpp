// The ads network configuration's reader on any text: no crash or sanitizer report, and every
// setting it accepts is inside the range the network works with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/json_text.h"
#include "services/ads_network.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json j = engine::platform::ParseJsonText(text);
  if (j.is_discarded()) return 0;
  std::string error;
  const services::AdsNetworkConfig c = services::AdsNetworkConfig::FromJson(j, &error);
  auto unit = [](double v) { return v >= 0 && v <= 1; };
  if (!unit(c.fill_rate) || !unit(c.load_failure_rate) || !unit(c.show_failure_rate)) std::abort();
  if (!(c.latency_min_seconds >= 0 && c.latency_min_seconds <= c.latency_max_seconds &&
        c.latency_max_seconds <= services::kMaxLatencySeconds))
    std::abort();
  if (!(c.reward_latency_min_seconds >= 0 && c.reward_latency_min_seconds <= c.reward_latency_max_seconds &&
        c.reward_latency_max_seconds <= 60))
    std::abort();
  if (c.precision < 0 || c.precision > 3) std::abort();
  for (const auto& [format, micros] : c.revenue_micros)
    if (micros < 0 || micros > services::kMaxRevenueMicros) std::abort();
  for (const services::AdapterConfig& a : c.adapters)
    if (a.name.empty()) std::abort();
  // Reading again what was accepted gives no new error.
  if (error.empty()) {
    std::string again;
    services::AdsNetworkConfig::FromJson(j, &again);
    if (!again.empty()) std::abort();
  }
  return 0;
}
