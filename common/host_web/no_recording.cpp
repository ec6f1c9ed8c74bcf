// The programs built without the recorder (page_recording.h): the page loads PROGRAM-rec to
// record, so these are never asked to.
#include "host_web/page_recording.h"

namespace web {

bool start_recording(host_kit::LiveHost&, const std::string&, const char*, std::string& error) {
    error = "this build of the program records nothing: the page records with ?record=1";
    return false;
}

void end_recording(host_kit::LiveHost&, bool, std::string&) {}

}  // namespace web
