// Loaded into a program with LD_PRELOAD by bench_startup: notes when the program first shows a
// frame. It stands in for SDL_GL_SwapWindow, calls SDL's own, and the first time writes the
// monotonic clock's reading (nanoseconds) to the file named by SW_FIRST_SWAP_FILE.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static std::atomic<bool> noted{false};
  if (real) real(window);
  if (noted.exchange(true)) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (const char* path = std::getenv("SW_FIRST_SWAP_FILE")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(f);
    }
  }
}
