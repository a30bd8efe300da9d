#pragma once
// The desktop window the page is shown in: the raster of the page (platform/raster, the
// headless runner's PNG pixels) uploaded into a streaming texture and drawn into the picture
// box (picture_box.h) on black, through a render target for the whole-factor enlargement.

#include <SDL.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/window/picture_box.h"
#include "platform/raster/page_raster.h"

namespace kalbosh {

// No window could be opened: no display, or SDL's video refused.
struct WindowUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScreenOptions {
  PixelShape shape = PixelShape::monitor;
  bool fullscreen = false;
};

class WindowScreen {
 public:
  explicit WindowScreen(ScreenOptions options);  // throws WindowUnavailable
  ~WindowScreen();
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  // Brings the window to `view` and shows it.
  void show(const ScreenView& view);
  // Shows the last page again: the window was resized, uncovered or changed its screen.
  void redraw();
  void toggleFullscreen();
  void setTitle(const std::string& title);
  Uint32 windowId() const { return SDL_GetWindowID(window_); }

 private:
  void draw();
  SDL_Texture* targetFor(const PictureBox& box);
  // Full screen where no window manager grants it: the window itself over the display, and back.
  void cover();
  void uncover();

  ScreenOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* page_ = nullptr;    // 720x400, the raster as it is
  SDL_Texture* target_ = nullptr;  // the raster enlarged by whole factors
  int targetWidth_ = 0, targetHeight_ = 0;
  WindowSize windowed_;  // the window's size out of full screen, in the desktop's units
  bool covering_ = false;
  SDL_Rect uncovered_{};  // where the window was before it covered the display
  std::vector<std::uint8_t> rgba_;
  PageRaster raster_;
  bool shown_ = false;  // a page has been drawn into the texture
};

}  // namespace kalbosh
