#pragma once
// The window and what is drawn in it: the picture scaled into its viewport on black, through the
// window's own surface. No GPU renderer: a 320 x 200 picture needs none, and on a machine without
// a GPU (a virtual display) SDL's default renderer brings up a software GL with a thread per core.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_kit/viewport.h"
#include "host_window/x11_window.h"
#include "pixels/pixels.h"

namespace window {

class SdlScreen {
public:
    // The window, opened at its first size; nothing, with SDL's reason in `error`, when none can
    // be opened.
    static std::unique_ptr<SdlScreen> open(const std::string& title, host_kit::Aspect aspect, std::string& error);
    ~SdlScreen();
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Shows the picture, which is kept for redraws: `picture` is left with the one shown before
    // (a buffer to compose the next into, never copied).
    void show(pixels::Image& picture);
    // The window's contents were lost or its size changed: draw everything again, fitted to the
    // size the window really has then.
    void invalidate() { full_redraw_ = true; }
    bool needs_redraw() const { return full_redraw_; }
    void redraw();
    // Asks the window's real size again; a change makes the next draw a full one.
    void check_size();

    void toggle_fullscreen();
    // Where the graphics picture lies in the window (for the mouse).
    host_kit::Rect graphics_rect() const;
    // Where the picture now shown lies.
    host_kit::Rect picture_rect() const;
    // The desktop pointer is hidden over the picture and shown beside it.
    void pointer_at(int x, int y);
    void pointer_left();

    std::uint32_t id() const { return SDL_GetWindowID(window_); }
    // See X11Window::wait_for_events.
    std::optional<bool> wait_for_events(std::uint64_t timeout_ns) { return x11_.wait_for_events(timeout_ns); }
    // The window opens hidden and shows with its first picture (or at show_now()).
    bool shown() const { return shown_; }
    void show_now();
    // The display's refresh rate (60 when it does not say).
    int refresh_hz() const;

private:
    explicit SdlScreen(SDL_Window* w, host_kit::Aspect aspect) : window_(w), aspect_(aspect), x11_(w) {
        size_ = drawable_size();
    }
    // The size of what the window shows: the server's when it is an X window (SDL's idea of it
    // can be wrong, see X11Window), else SDL's.
    host_kit::Size drawable_size() const;
    void draw(bool everything);

    SDL_Window* window_;
    host_kit::Aspect aspect_;
    X11Window x11_;
    host_kit::Size size_;  // the drawable size the picture is fitted to
    pixels::Image picture_;
    std::vector<int> columns_;
    bool full_redraw_ = true;
    bool shown_ = false;
    bool pointer_hidden_ = false;
    SDL_Surface* staging_ = nullptr;  // only for a window surface that is not 32 bits a pixel
    std::thread prefault_;  // the surface's pages asked for; joined before the first drawing
};

}  // namespace window
