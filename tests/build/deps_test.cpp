// tools/install-deps.sh, which `make` runs first, on a system without Debian's packaging: a PATH
// without dpkg-query, holding only the tools the case gives it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fresh_dir;
using testing_support::source_dir;
using testing_support::text_file;

// Tries the PATH entries from left to right, as a shell does, and returns the first candidate this
// process may execute, or an empty path when there is none.
fs::path on_path(const std::string& tool) {
    // An unset PATH gives a null pointer, from which a string_view must not be built.
    std::string_view path = std::getenv("PATH") ? std::getenv("PATH") : "";
    while (!path.empty()) {
        const auto colon = path.find(':');
        const fs::path candidate = fs::path(path.substr(0, colon)) / tool;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        // The last entry has no colon after it; dropping all that is left ends the loop.
        path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
    }
    return {};
}

TEST(InstallDeps, WithoutDpkgItNamesThePackagesInOneLineAndGoesOnWhenTheToolsAreThere) {
    const struct {
        std::vector<std::string> tools;  // on the PATH of the run
        int status;
        std::string absent;  // what its line says is missing
    } cases[] = {
        {{"cmake", "make", "g++", "pkg-config", "gzip"}, 0, ""},
        {{"make", "g++", "pkg-config"}, 1, "cmake gzip"},
    };
    for (const auto& c : cases) {
        const fs::path dir = fresh_dir();
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        for (const std::string& tool : c.tools) {
            const fs::path real = on_path(tool);
            ASSERT_FALSE(real.empty()) << tool << " is not on this machine's PATH";
            // Links bring in single tools. Putting their real folder on the PATH would bring its
            // other programs along, dpkg-query among them where it is installed.
            fs::create_symlink(real, bin / tool);
        }
        // The bin folder is the whole PATH of the run, so env and bash are named by their full
        // paths.
        const int status = testing_support::spawn_and_wait(
            "/usr/bin/env", {"PATH=" + bin.string(), "/bin/bash", (source_dir() / "tools/install-deps.sh").string()},
            dir, {}, dir / "out", dir / "err");
        const std::string err = text_file(dir / "err");
        EXPECT_EQ(status, c.status) << err;
        EXPECT_EQ(text_file(dir / "out"), "");
        EXPECT_TRUE(err.starts_with("install-deps.sh: no dpkg-query, so no Debian packages to check; "
                                    "the build and its tests need these, or your system's equivalents: cmake make g++ "))
            << err;
        if (c.absent.empty())
            EXPECT_EQ(err.find("not on the PATH"), std::string::npos) << err;
        else
            EXPECT_TRUE(err.ends_with("; not on the PATH: " + c.absent + "\n")) << err;
        // The missing tools are added to the same line, so a failing run prints one line too.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The blanks on both sides match the whole package name, not a part of a longer one.
        EXPECT_NE(err.find(" libsdl2-dev "), std::string::npos) << err;
        fs::remove_all(dir);
    }
}

}  // namespace
