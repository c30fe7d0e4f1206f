// Window: SDL2 video subsystem, one window and its OpenGL 3.3 core context.
#include "engine/render/window.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine::render {

// Open acquires the video subsystem, the window and the GL context in that order, and Close
// releases whichever of them exist in reverse, so the destructor and every failed step of Open can
// share it. PollEvents then turns SDL's queue into the size, focus, quit and picture-lost state
// that the accessors report. Polling, swapping, retitling and switching fullscreen do nothing
// until Open has succeeded.
Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& options) {
  Close();
  error_.clear();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot open a window: no display (") + SDL_GetError() + ")";
    return false;
  }
  video_initialised_ = true;

  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (!window_) {
    // The SDL error is copied before Close, whose own SDL calls could replace it; Close leaves
    // error_ alone.
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent. A refusal is
  // only logged, and Open still succeeds.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) {
    Log(std::string("Window: no vertical sync here (") + SDL_GetError() + ")");
  }
  fullscreen_ = options.fullscreen;
  focused_ = true;
  quit_requested_ = false;
  picture_lost_ = true;
  // Desktop fullscreen does not take the requested width and height, so the real size is read
  // back.
  UpdateSize();
  return true;
}

// Each handle is cleared once released, so calling this twice is harmless.
void Window::Close() {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (video_initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_initialised_ = false;
  width_ = height_ = 0;
}

void Window::UpdateSize() {
  if (window_) SDL_GL_GetDrawableSize(window_, &width_, &height_);
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& consumer) {
  if (!video_initialised_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) quit_requested_ = true;
    // Events of another window change nothing here but still reach the consumer.
    if (event.type == SDL_WINDOWEVENT && window_ && event.window.windowID == SDL_GetWindowID(window_)) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateSize();
          picture_lost_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          picture_lost_ = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quit_requested_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          // Only a change is reported: Open sets focused_ to true, so a first focus gain makes no
          // callback.
          if (gained != focused_) {
            focused_ = gained;
            if (focus_changed_) focus_changed_(gained);
          }
          break;
        }
        default:
          break;
      }
    }
    if (consumer) consumer(event);
  }
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  // On failure fullscreen_ keeps its old value, so a later toggle tries the same switch again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarning(std::string("Window: cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  UpdateSize();
  picture_lost_ = true;
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::Visible() const {
  if (!window_) return false;
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

// Reading clears the flag; Open sets it, so the first call after opening returns true.
bool Window::TakePictureLost() {
  const bool lost = picture_lost_;
  picture_lost_ = false;
  return lost;
}

}  // namespace engine::render
