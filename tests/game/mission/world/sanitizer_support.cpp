// Leak-check settings for this test program under AddressSanitizer: the flashlight test opens a
// window, and libdbus's connection (SDL opens one with the video subsystem and never shuts the
// library down) outlives it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
