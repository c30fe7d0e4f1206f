// Two tiers of errors. Bad content and runtime failures (a file, a script, the network) are
// logged and the call returns safely: that is every designer-callable operation's contract.
// A programmer's mistake (an operation registered twice, a broken invariant between our own
// objects) is an assertion: SW_ASSERT logs "Assertion failed" with the place and, in checked
// builds (SW_CHECKED: the test, sanitizer and debug builds), stops the program so the mistake
// cannot be missed; in a release build it is logged and the call goes on.
#pragma once

#include <string_view>

namespace engine {

struct AssertFailure {
  std::string_view condition;
  std::string_view message;
  std::string_view file;
  int line = 0;
};

// What a failed assertion does after it is logged. The default stops a checked build
// (std::abort) and returns in a release build. Tests install their own to observe one.
using AssertHandler = void (*)(const AssertFailure&);
// Installs `handler` (null restores the default) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);
// True in a checked build: failed assertions stop the program by default.
bool AssertsStop();

namespace detail {
void AssertFailed(std::string_view condition, std::string_view message, std::string_view file, int line);
}

// Lets a test see the assertions fired while it lives, instead of stopping the program.
class AssertCapture {
 public:
  AssertCapture();
  ~AssertCapture();
  AssertCapture(const AssertCapture&) = delete;
  AssertCapture& operator=(const AssertCapture&) = delete;
  // How many assertions failed since this capture began.
  int Count() const;

 private:
  AssertHandler previous_;
  int start_;
};

}  // namespace engine

// SW_ASSERT(cond, "what the caller got wrong"): for programmer mistakes only, never for data.
#define SW_ASSERT(cond, message) \
  ((cond) ? static_cast<void>(0) : ::engine::detail::AssertFailed(#cond, (message), __FILE__, __LINE__))
