#pragma once
// Text for the terminal: what pixsheet says names files and repeats strings out of them, and a
// control character among them (an escape sequence, a line end) would act on the terminal
// instead of being read. Each such byte is shown as an escape.

#include <string>
#include <string_view>

namespace pixsheet {

// `text` with its control characters (C0, DEL, and C1 as UTF-8) and the bytes that are no UTF-8
// written \xNN; everything else as it is.
std::string for_terminal(std::string_view text);

}  // namespace pixsheet
