#pragma once
// The window and what is drawn in it: the picture scaled into its viewport on black, through the
// window's own surface. No GPU renderer: a 320 x 200 picture needs none, and on a machine without
// a GPU (a virtual display) SDL's default renderer brings up a software GL with a thread per core.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_kit/viewport.h"
#include "pc/render.h"

namespace window {

class SdlScreen {
public:
    // The window, opened at its first size; nothing, with SDL's reason in `error`, when none can
    // be opened.
    static std::unique_ptr<SdlScreen> open(const std::string& title, host_kit::Aspect aspect, std::string& error);
    ~SdlScreen();
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Shows the picture (it is kept for redraws).
    void show(const pc::Image& picture);
    // The window's contents were lost or its size changed: draw everything again.
    void invalidate() { full_redraw_ = true; }
    bool needs_redraw() const { return full_redraw_; }
    void redraw();

    void toggle_fullscreen();
    // Where the graphics picture lies in the window (for the mouse).
    host_kit::Rect graphics_rect() const;
    // Where the picture now shown lies.
    host_kit::Rect picture_rect() const;
    // The desktop pointer is hidden over the picture and shown beside it.
    void pointer_at(int x, int y);
    void pointer_left();

    std::uint32_t id() const { return SDL_GetWindowID(window_); }
    // The display's refresh rate (60 when it does not say).
    int refresh_hz() const;

private:
    explicit SdlScreen(SDL_Window* w, host_kit::Aspect aspect) : window_(w), aspect_(aspect) {}
    host_kit::Size window_size() const;
    void draw(bool everything);

    SDL_Window* window_;
    host_kit::Aspect aspect_;
    pc::Image picture_;
    std::vector<int> columns_;
    bool full_redraw_ = true;
    bool pointer_hidden_ = false;
    SDL_Surface* staging_ = nullptr;  // only for a window surface that is not 32 bits a pixel
};

}  // namespace window
