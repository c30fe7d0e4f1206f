// Leak-check settings for this test program under AddressSanitizer: libdbus's connection (SDL
// opens one with the video subsystem and never shuts the library down) outlives every window.
// Mesa's driver allocation is kept placeable by PinGlDriver (render_test_support.h).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
