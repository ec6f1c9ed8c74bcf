#pragma once
// A speaker log: one line per change of the speaker, the machine's time in milliseconds (three
// decimals) and the frequency in Hz, 0 when it stops. The headless host writes one on request
// (`host speakerlog`), the window host with PIXANE_SPEAKERLOG, so that two runs can be held
// against each other.

#include <cstdint>
#include <cstdio>
#include <string>

namespace host_kit {

class SpeakerLog {
public:
    SpeakerLog() = default;
    ~SpeakerLog();
    SpeakerLog(const SpeakerLog&) = delete;
    SpeakerLog& operator=(const SpeakerLog&) = delete;

    // Starts the log in `path`; false, with `why` set, when it cannot be created
    // (file_commit/output_file.h).
    bool open(const std::string& path, std::string& why);
    // The speaker is set to `hz` at `t_ns`; a setting equal to the one before is no change.
    void set(std::uint64_t t_ns, std::uint32_t hz);

private:
    std::FILE* file_ = nullptr;
    std::uint32_t hz_ = 0;
};

}  // namespace host_kit
