// The floor the windowed benchmarks measure the program against: a bare SDL2 + OpenGL 3.3 core
// program that opens a 1280x720 window as the game does, clears it and swaps, capped at a frame
// rate the way the game caps its frames (sleeping out the rest of each period).
//
// Usage: bench_bare_gl [--fps=N] [--seconds=S] [--frames=N] [--mark=FILE]
//   --fps      frame cap (144 by default, as the game's); 0 draws as fast as it can
//   --seconds  runs this long, then quits (10 by default)
//   --frames   quits after this many swapped frames instead (1: time to the first frame)
//   --mark     a file written once the first frame has been swapped
#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  int fps = 144;
  double seconds = 10;
  long frames = -1;
  std::string mark;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fps=", 6) == 0) {
      fps = std::atoi(argv[i] + 6);
    } else if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      seconds = std::atof(argv[i] + 10);
    } else if (std::strncmp(argv[i], "--frames=", 9) == 0) {
      frames = std::atol(argv[i] + 9);
    } else if (std::strncmp(argv[i], "--mark=", 7) == 0) {
      mark = argv[i] + 7;
    } else {
      std::fprintf(stderr, "usage: bench_bare_gl [--fps=N] [--seconds=S] [--frames=N] [--mark=FILE]\n");
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  using Clock = std::chrono::steady_clock;
  const Clock::duration period =
      fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
              : Clock::duration::zero();
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point next = Clock::now();
  bool quit = false;
  for (long n = 0; !quit && (frames < 0 || n < frames) && (frames >= 0 || Clock::now() < end); ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (n == 0 && !mark.empty()) {
      if (std::FILE* f = std::fopen(mark.c_str(), "w")) std::fclose(f);
    }
    if (period != Clock::duration::zero()) {
      const Clock::time_point now = Clock::now();
      if (now < next) std::this_thread::sleep_until(next);
      next = (now > next ? now : next) + period;
    }
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
