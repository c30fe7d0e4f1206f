// Leak-check settings for this test program under AddressSanitizer: SDL opens a D-Bus connection
// with the video subsystem and never shuts libdbus down, so libdbus's own allocations outlive it.
// (Mesa's and GLX's leftovers are avoided instead: see KeepVideoOpenUntilExit.)
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
