#pragma once
// The speaker through SDL's audio: a square wave on the default output device. Without one
// (no sound server, no card) the speaker is silent and nothing else changes.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "host_kit/clock.h"
#include "host_kit/speaker_wave.h"

namespace window {

class SdlSpeaker {
public:
    explicit SdlSpeaker(const host_kit::RealClock& clock) : clock_(clock) {}
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Opens the device (once; later calls do nothing).
    void open();
    // The speaker plays `hz` (0: silent) from `t_ns` on.
    void set(std::uint64_t t_ns, std::uint32_t hz);

private:
    static void fill(void* self, Uint8* stream, int bytes);

    const host_kit::RealClock& clock_;
    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<host_kit::SpeakerWave> wave_;
    std::uint32_t hz_ = 0;
    std::uint64_t since_ns_ = 0;
};

}  // namespace window
