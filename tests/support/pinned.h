#pragma once
// Pinned pictures: a hash of a whole dumped screen, kept in tests/data/pinned/NAME.hash, for
// screens whose every cell matters but whose rule is no more than "as it was" (the help screen,
// the banner). A test that can state the rule draws the picture instead (a pixel model says more
// than a hash when it fails).
//
// Re-pinning after a change that is meant: PIXANE_REPIN=1 ctest -R TEST, then look at the
// dumps, and commit the .hash files with the change.

#include <string>

#include "support/files.h"

namespace testing_support {

// 64-bit FNV-1a of the bytes, as 16 hex digits.
std::string picture_hash(const Bytes& bytes);

// Fails the running test, naming the picture, unless `bytes` hash to what is pinned for `name`.
void expect_pinned(const std::string& name, const Bytes& bytes);

}  // namespace testing_support
