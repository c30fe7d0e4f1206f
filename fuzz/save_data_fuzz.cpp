// The save record's reader on any text: no crash or sanitizer report, a refused text leaves the
// record as it was, and an accepted record written and read back is the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/state/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SaveData record;
  record.Coins = 1234;
  const SaveData before = record;
  if (!record.OverwriteFromJson(text)) {
    if (!(record == before)) std::abort();
    return 0;
  }
  const std::string written = record.ToJson();
  SaveData again;
  if (!again.OverwriteFromJson(written)) std::abort();
  if (again.ToJson() != written) std::abort();
  // The hash is taken over the same text however often the record is read.
  if (again.HashCopy().ToJson() != record.HashCopy().ToJson()) std::abort();
  return 0;
}
