/*
 * Writes a line whenever the speaker's frequency changes, flushed at once so that a crash loses
 * none.
 */
#include "host_kit/speaker_log.h"

#include "file_commit/output_file.h"

namespace host_kit {

SpeakerLog::~SpeakerLog() {
    if (file_) std::fclose(file_);
}

bool SpeakerLog::open(const std::string& path, std::string& why) {
    if (file_) std::fclose(file_);
    file_ = file_commit::fopen_output(path, why);
    return file_ != nullptr;
}

void SpeakerLog::set(std::uint64_t t_ns, std::uint32_t hz) {
    if (hz == hz_) return;
    // Remembered even without a file, so a log opened during a tone starts with the next change.
    hz_ = hz;
    if (!file_) return;
    std::fprintf(file_, "%.3f %u\n", static_cast<double>(t_ns) / 1e6, hz);
    std::fflush(file_);
}

}  // namespace host_kit
