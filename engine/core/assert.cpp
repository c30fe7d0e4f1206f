/*
 * Counts and logs each failed assertion, then hands it to a replaceable handler. An AssertCapture
 * installs a handler that does nothing and reads the shared counter, so failures during its life
 * are observed without stopping the program.
 */
#include "engine/core/assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

void DefaultHandler(const AssertFailure&) {
  if (AssertsStop()) std::abort();
}

std::atomic<AssertHandler> g_handler{&DefaultHandler};
std::atomic<int> g_failures{0};

void CountingHandler(const AssertFailure&) {}

}  // namespace

bool AssertsStop() {
#if defined(SW_CHECKED) && SW_CHECKED
  return true;
#else
  return false;
#endif
}

AssertHandler SetAssertHandler(AssertHandler handler) {
  return g_handler.exchange(handler ? handler : &DefaultHandler);
}

namespace detail {
void AssertFailed(std::string_view condition, std::string_view message, std::string_view file, int line) {
  // Counting and logging come first because the default handler may abort and not return.
  g_failures.fetch_add(1);
  LogError("Assertion failed: " + std::string(message) + " (" + std::string(condition) + ") at " +
           std::string(file) + ":" + std::to_string(line));
  g_handler.load()(AssertFailure{condition, message, file, line});
}
}  // namespace detail

// The counter is not reset, so a start value of 7 and a current 9 give a Count of 2.
AssertCapture::AssertCapture() : previous_(SetAssertHandler(&CountingHandler)), start_(g_failures.load()) {}
AssertCapture::~AssertCapture() { SetAssertHandler(previous_); }
int AssertCapture::Count() const { return g_failures.load() - start_; }

}  // namespace engine
