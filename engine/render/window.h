// The program's window: SDL2 with an OpenGL 3.3 core context, resizable, with a fullscreen toggle.
// It pumps SDL's event queue, hands every event to a consumer (the input module) and keeps track of
// size, focus and quit requests itself.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace engine::render {

struct WindowOptions {
  std::string title;  // the program names its window
  int width = 1280;   // pixels
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;  // desktop-sized fullscreen
  bool vsync = true;        // ignored where the driver cannot (Xvfb)
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. False when there is no display or no
  // OpenGL 3.3; Error() then says why in one line.
  bool Open(const WindowOptions& options);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  const std::string& Error() const { return error_; }

  // Drains the event queue. Every event goes to `consumer` (may be empty); the window first notes
  // resizes, focus changes (reported through the focus callback) and quit requests.
  void PollEvents(const std::function<void(const SDL_Event&)>& consumer);
  // Called with false when the window loses input focus, true when it gets it back.
  void SetFocusChanged(std::function<void(bool)> callback) { focus_changed_ = std::move(callback); }
  bool HasFocus() const { return focused_; }
  // True once the user closed the window (or the system asked the program to quit).
  bool QuitRequested() const { return quit_requested_; }
  void ClearQuitRequest() { quit_requested_ = false; }

  void SetTitle(const std::string& title);
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool IsFullscreen() const { return fullscreen_; }
  // Drawable size in pixels, kept current by PollEvents.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Shows the back buffer. Take screenshots before this.
  void Swap();
  // False while the window is hidden or minimised: nothing drawn would be seen.
  bool Visible() const;
  // True once since the window was shown, uncovered, resized or restored: what it showed may be
  // gone, so the next frame is drawn in full even if it holds nothing new.
  bool TakePictureLost();

  SDL_Window* Handle() const { return window_; }
  void* GlContext() const { return context_; }

 private:
  void UpdateSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool video_initialised_ = false;
  std::string error_;
  std::function<void(bool)> focus_changed_;
  bool focused_ = true;
  bool quit_requested_ = false;
  bool picture_lost_ = true;
  bool fullscreen_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine::render
