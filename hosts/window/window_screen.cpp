#include "hosts/window/window_screen.h"

#include <algorithm>
#include <cstdlib>

#include "hosts/window/x11_desktop.h"

namespace kalbosh {
namespace {

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// Whether the renderer draws with OpenGL on the processor (Mesa's llvmpipe or softpipe, as on a
// server without a graphics card): its pool of threads then wakes at every frame, and SDL's own
// software renderer into the window's X11 image costs less and rests.
bool openGlOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
  return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
         gl.find("Software Rasterizer") != std::string::npos;
}

// Unless SDL_VIDEODRIVER names one, only a desktop's: SDL would otherwise open its offscreen
// driver where there is none, and the game would run unseen. Returns where it looked, for a
// message: " (DISPLAY=:0)".
std::string chooseDesktopDriver() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) return "";
  std::string drivers, where;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    drivers += drivers.empty() ? "" : ",";
    drivers += variable[0] == 'D' ? "x11" : "wayland";
    where += std::string(where.empty() ? " (" : ", ") + variable + "=" + value;
  }
  if (drivers.empty()) throw WindowUnavailable("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return where + ")";
}

WindowSize firstSizeOnTheDesktop(PixelShape shape) {
  SDL_Rect usable{0, 0, kRasterWidth, kRasterHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  return firstWindowSize(usable.w, usable.h, shape);
}

// Hidden until the renderer is chosen: SDL makes the window anew for an OpenGL renderer, and a
// window shown before that is gone under whoever found it (a window manager, a test). Full
// screen, when asked for, comes before it is shown.
SDL_Window* hiddenWindow(WindowSize size) {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  SDL_Window* window = SDL_CreateWindow("Kalbosh", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                        size.height, flags);
  if (!window) throw WindowUnavailable(SDL_GetError());
  return window;
}

// Frames go out when the game makes them; waiting for the display's refresh would hold the game.
// SDL's software renderer where OpenGL would draw on the processor, unless SDL_RENDER_DRIVER
// names a renderer.
SDL_Renderer* rendererFor(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if (renderer && (!chosen || !*chosen) && openGlOnTheProcessor(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (!renderer) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!renderer) throw WindowUnavailable(sdlError("no renderer"));
  return renderer;
}

SDL_Texture* pageTextureFor(SDL_Renderer* renderer) {
  SDL_Texture* page = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                        kRasterWidth, kRasterHeight);
  if (!page) throw WindowUnavailable(sdlError("no texture"));
  SDL_SetTextureScaleMode(page, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(page, SDL_BLENDMODE_NONE);
  return page;
}

}  // namespace

WindowScreen::WindowScreen(ScreenOptions options) : options_(options), rgba_(kRasterBytes) {
  const std::string where = chooseDesktopDriver();
  // SDL keeps the screen saver off while its video runs, as a game played with a pad wants; the
  // terminal and the browser let the desktop blank a screen left on the title, and so does the
  // window. SDL_VIDEO_ALLOW_SCREENSAVER=0 in the environment still keeps it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(SDL_GetError() + where);
  windowed_ = firstSizeOnTheDesktop(options_.shape);
  window_ = hiddenWindow(windowed_);
  renderer_ = rendererFor(window_);
  page_ = pageTextureFor(renderer_);
  if (options_.fullscreen) toggleFullscreen();
  SDL_ShowWindow(window_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowScreen::~WindowScreen() {
  if (target_) SDL_DestroyTexture(target_);
  if (page_) SDL_DestroyTexture(page_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL's video is left up to the exit: quitting it unloads the libraries it loaded, and their
  // last allocations would be left to no one.
}

void WindowScreen::show(const ScreenView& view) {
  const ChangedRows changed = raster_.update(view, rgba_.data());
  // The same pixels again (the page handed back as the program rests, a frame the same as the
  // last) are not drawn: each drawing scales the whole window on the processor and waits for
  // the X server.
  if (shown_ && !changed.any()) return;
  // Only the rows of text that changed go to the texture.
  const int first = shown_ ? changed.first() : 1, last = shown_ ? changed.last() : kRows;
  const SDL_Rect rows{0, (first - 1) * kGlyphHeight, kRasterWidth, (last - first + 1) * kGlyphHeight};
  SDL_UpdateTexture(page_, &rows, rgba_.data() + static_cast<std::size_t>(rows.y) * kRasterStride,
                    static_cast<int>(kRasterStride));
  shown_ = true;
  draw();
}

void WindowScreen::redraw() {
  if (shown_) draw();
}

SDL_Texture* WindowScreen::targetFor(const PictureBox& box) {
  const int width = kRasterWidth * box.scaleX, height = kRasterHeight * box.scaleY;
  if (target_ && targetWidth_ == width && targetHeight_ == height) return target_;
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  targetWidth_ = width;
  targetHeight_ = height;
  if (target_) {
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  }
  return target_;
}

void WindowScreen::draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureBox box = pictureBoxIn(width, height, options_.shape);
  const SDL_Rect to{box.x, box.y, box.width, box.height};
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const bool whole = box.width == kRasterWidth * box.scaleX && box.height == kRasterHeight * box.scaleY;
  const bool straight = whole || (box.scaleX == 1 && box.scaleY == 1);
  if (straight) {
    // A whole multiple is the raster enlarged by nearest neighbour alone; a box within 2x is
    // smoothed straight from the raster.
    SDL_SetTextureScaleMode(page_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, page_, nullptr, &to);
  } else if (SDL_Texture* target = targetFor(box); target && SDL_SetRenderTarget(renderer_, target) == 0) {
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target, nullptr, &to);
  } else {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, page_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
}

void WindowScreen::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowScreen::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Full screen is the window manager's to grant; where none runs (a bare X server) no one would,
  // and SDL would draw a display-sized picture into the window as it was, offset.
  if (covering_) return uncover();
  if (!full && !windowManagerRuns(window_)) return cover();
  if (!full) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // SDL takes the window to be the display's size once it has asked for full screen. Where no
  // window manager grants it (a bare X server) the window keeps its size, the X server reports
  // no change, and out of full screen SDL would still draw for the display's size, offset: it
  // is given the size the window kept.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (full && (width != windowed_.width || height != windowed_.height))
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
  redraw();
}

void WindowScreen::cover() {
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return;
  SDL_GetWindowPosition(window_, &uncovered_.x, &uncovered_.y);
  SDL_GetWindowSize(window_, &uncovered_.w, &uncovered_.h);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  covering_ = true;
  redraw();  // and again once the X server reports the new size
}

void WindowScreen::uncover() {
  SDL_SetWindowSize(window_, uncovered_.w, uncovered_.h);
  SDL_SetWindowPosition(window_, uncovered_.x, uncovered_.y);
  covering_ = false;
  redraw();
}

}  // namespace kalbosh
