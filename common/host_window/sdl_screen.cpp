#include "host_window/sdl_screen.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

#include "host_kit/scale.h"

namespace window {

namespace {
constexpr host_kit::Size graphics_size{320, 200};
constexpr int default_refresh_hz = 60;

// A new window surface is memory the kernel has not handed out yet: drawn into, it would take a
// fault for every page (several milliseconds for a large window, on a virtual machine more).
// Asked for all at once, on the side while the program starts, the first picture does not wait.
void prefault(void* pixels, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(pixels) + bytes;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);  // a hint: older kernels refuse it
}
}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::open(const std::string& title, host_kit::Aspect aspect, std::string& error) {
    SDL_Rect desktop{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
    const host_kit::Size size = host_kit::initial_window_size({desktop.w, desktop.h}, aspect);
    // Hidden until the program's first picture is in it: a window that came up black and
    // showed the picture a frame later would look slower, and the first drawing into a new
    // surface (the kernel handing out its pages) is done before anyone looks.
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (w == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 160, 120);
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (surface == nullptr) {
        // A display without a surface of its own (Wayland's SDL 2) needs SDL's texture path.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_OVERRIDE);
        surface = SDL_GetWindowSurface(w);
        if (surface == nullptr) {
            error = SDL_GetError();
            SDL_DestroyWindow(w);
            return nullptr;
        }
    }
    auto screen = std::unique_ptr<SdlScreen>(new SdlScreen(w, aspect));
    screen->prefault_ = std::thread(prefault, surface->pixels, static_cast<std::size_t>(surface->pitch) * surface->h);
    return screen;
}

SdlScreen::~SdlScreen() {
    if (prefault_.joinable()) prefault_.join();
    if (staging_) SDL_FreeSurface(staging_);
    SDL_DestroyWindow(window_);
}

host_kit::Size SdlScreen::drawable_size() const {
    if (const auto real = x11_.drawable_size()) return *real;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

void SdlScreen::check_size() {
    if (drawable_size() != size_) full_redraw_ = true;
}

host_kit::Rect SdlScreen::graphics_rect() const { return host_kit::viewport(size_, graphics_size, aspect_); }

host_kit::Rect SdlScreen::picture_rect() const {
    if (picture_.width == 0) return graphics_rect();
    return host_kit::viewport(size_, {picture_.width, picture_.height}, aspect_);
}

int SdlScreen::refresh_hz() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return default_refresh_hz;
}

void SdlScreen::show(pixels::Image& picture) {
    std::swap(picture_, picture);
    draw(full_redraw_);
}

void SdlScreen::redraw() { draw(true); }

void SdlScreen::draw(bool everything) {
    if (picture_.width == 0) return;
    // A window not shown yet has the size it was made with; asking the server would only wait.
    if (everything && shown_) size_ = drawable_size();
    if (prefault_.joinable()) prefault_.join();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
            if (staging_) SDL_FreeSurface(staging_);
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!staging_) return;
        }
        target = staging_;
        everything = true;
    }
    // What the window shows of the surface: SDL makes it as large as it believes the window is.
    const host_kit::Size size{std::min(size_.w, target->w), std::min(size_.h, target->h)};
    const host_kit::Rect rect = host_kit::viewport(size_, {picture_.width, picture_.height}, aspect_);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    const host_kit::PixelBuffer buffer{static_cast<std::uint8_t*>(target->pixels), target->pitch, size,
                             {target->format->Rshift, target->format->Gshift, target->format->Bshift}};
    if (everything) host_kit::clear_outside(buffer, rect);
    host_kit::scale_into(picture_, buffer, rect, columns_);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    if (!shown_) {
        show_now();  // with the whole surface
    } else if (everything) {
        SDL_UpdateWindowSurface(window_);
    } else {
        const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
    full_redraw_ = false;
}

void SdlScreen::show_now() {
    if (shown_) return;
    shown_ = true;
    if (picture_.width == 0) {
        // Shown before any picture: black, whatever the surface's memory held.
        if (prefault_.joinable()) prefault_.join();
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) SDL_FillRect(surface, nullptr, 0);
    }
    SDL_ShowWindow(window_);
    SDL_UpdateWindowSurface(window_);
}

void SdlScreen::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    full_redraw_ = true;
}

void SdlScreen::pointer_at(int x, int y) {
    const bool over = picture_rect().contains(x, y);
    if (over == pointer_hidden_) return;
    pointer_hidden_ = over;
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
}

void SdlScreen::pointer_left() {
    if (!pointer_hidden_) return;
    pointer_hidden_ = false;
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace window
