// Opens web addresses in the system browser (privacy policy, terms, store links).
#pragma once

#include <functional>
#include <string>

namespace engine::platform {

// Starts the browser on a URL that has passed the checks; false when it could not be started.
using UrlLauncher = std::function<bool(const std::string& url)>;

// True for an http or https URL with a host and no spaces or control characters.
bool IsWebUrl(const std::string& url);
// Opens `url` when IsWebUrl accepts it (anything else is refused with a warning). Returns
// whether the launcher started.
bool OpenURL(const std::string& url);
// Replaces the launcher (tests, other platforms); an empty one restores LaunchWithXdgOpen.
void SetUrlLauncher(UrlLauncher launcher);
// The desktop launcher: runs xdg-open with the URL as its one argument, without a shell and
// without waiting for it. Logs and returns false when xdg-open is not installed.
bool LaunchWithXdgOpen(const std::string& url);

}  // namespace engine::platform
