#include "host_window/sdl_speaker.h"

#include "host_window/quiet_stderr.h"

namespace window {

namespace {


constexpr int wanted_rate = 48000;
constexpr Uint16 wanted_samples = 512;  // about 10 ms a buffer
constexpr std::int16_t amplitude = 6000;
}  // namespace

SdlSpeaker::~SdlSpeaker() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::open() {
    if (tried_) return;
    tried_ = true;
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = wanted_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = wanted_samples;
    want.callback = &SdlSpeaker::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The callback must know the real rate and buffer before the device starts.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        // Nothing to play on: no audio threads either (SDL's device watcher wakes ten times a second).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Two buffers behind the clock: a change always reaches the device before its moment is played.
    const std::uint64_t latency_ns = 2ull * have.samples * 1'000'000'000ull / static_cast<std::uint64_t>(have.freq);
    wave_ = std::make_unique<host_kit::SpeakerWave>(have.freq, amplitude, latency_ns);
    if (hz_ != 0) wave_->change(since_ns_, hz_);
    device_ = device;
    SDL_PauseAudioDevice(device_, 0);
}

void SdlSpeaker::set(std::uint64_t t_ns, std::uint32_t hz) {
    hz_ = hz;
    since_ns_ = t_ns;
    if (wave_) wave_->change(t_ns, hz);
}

void SdlSpeaker::fill(void* self, Uint8* stream, int bytes) {
    auto* s = static_cast<SdlSpeaker*>(self);
    s->wave_->render(reinterpret_cast<std::int16_t*>(stream), bytes / 2, s->clock_.now_ns());
}

}  // namespace window
