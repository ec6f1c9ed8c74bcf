// Fuzz target: num's reader of numb.std: the first ten blocks become the ten digits.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "num/num.h"
#include "std_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static's initializer runs on the first input only, so later inputs in the same process
    // go without another call to machine().
    static const bool ready = [] {
        fuzzing::machine();
            return true;
    }();
    (void)ready;
    const fuzzing::InScratchDirectory here;
    const std::span<const std::uint8_t> file(data, size);
    fuzzing::put_std_file("numb.std", file);
    // fshp outlives the call, so digits read from the previous input would otherwise still be
    // there.
    std::memset(fshp, 0, sizeof fshp);
    fileread();
    for (std::size_t k = 0; k < 10; ++k)
        for (std::size_t i = 0; i < 256; ++i) {
            // For an empty file the zeros set above must remain, not 255.
            const std::uint8_t want = size == 0 ? 0 : fuzzing::expected_std_pixel(file, k, i);
            fuzzing::check(fshp[k].shp[i] == want, "digit k holds block k of the file, 255 past its end");
        }
    return 0;
}
