// The manual pages render without a warning and say what they are.
#include <gtest/gtest.h>

#include <string>

#include "command.h"
#include "support/run.h"

namespace {

class ManualPage : public ::testing::TestWithParam<const char*> {};

TEST_P(ManualPage, RendersWithoutWarnings) {
    const std::string page = docs_test::quoted(testing_support::source_dir() / "docs/man" / (std::string(GetParam()) + ".1"));
    // man's warnings go to standard error; the page itself is thrown away here.
    const auto warnings = docs_test::run("MANWIDTH=80 man --warnings -l " + page + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.text, "");
    const auto text = docs_test::run("MANWIDTH=80 man -l " + page + " 2>/dev/null");
    EXPECT_NE(text.text.find("NAME\n       " + std::string(GetParam()) + " - "), std::string::npos) << text.text;
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("pixane", "anim", "num", "pixsheet"));

}  // namespace
