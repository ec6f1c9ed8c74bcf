// The sample data the build draws in the editor: the digits in row 0 of numb, the three tiles
// of mirx1, and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "player_files.h"
#include "support/run.h"

namespace players_testing {
namespace {

Bytes sample(const std::string& name) {
    return testing_support::read_file(testing_support::build_dir() / "samples" / name);
}

Bytes block(const Bytes& file, int k) { return {file.begin() + 256 * k, file.begin() + 256 * (k + 1)}; }

TEST(Samples, HoldExactlyTheObjectsThePlayersShow) {
    struct Case {
        const char* file;
        std::set<int> drawn;
    };
    const Case cases[] = {
        {"numb.std", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"mirx1.std", {0, 1, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = sample(c.file);
        ASSERT_EQ(file.size(), 25600u);
        std::set<Bytes> different;
        for (int k = 0; k < 100; ++k) {
            const bool empty = block(file, k) == Bytes(256, 0);
            EXPECT_EQ(empty, !c.drawn.contains(k)) << "object " << k;
            if (!empty) different.insert(block(file, k));
        }
        EXPECT_EQ(different.size(), c.drawn.size());  // no two objects alike
    }
}

}  // namespace
}  // namespace players_testing
