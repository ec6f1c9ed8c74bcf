// Fuzz target: pixsheet's reader of Tiled maps, the same bytes as TMX and as JSON, and the
// layout map made of what it accepts. Whatever the text, the map is refused with a message or
// gives cells the layout holds: -1 or an object number in rows 0..49, rows 50..99 as fresh.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errors.h"
#include "fuzz_machine.h"
#include "import_map.h"
#include "tiled_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto format : {pixsheet::TiledFormat::tmx, pixsheet::TiledFormat::json}) {
        try {
            const pixsheet::LayoutMap map = pixsheet::layout_from_tiled(pixsheet::parse_tiled_map(text, format));
            for (int y = 0; y < pixsheet::map_rows; ++y)
                for (int x = 0; x < pixsheet::map_columns; ++x) {
                    const int v = map.at(x, y);
                    if (y < pixsheet::shown_map_rows)
                        fuzzing::check(v >= -1 && v <= pixsheet::last_object, "a shown cell is empty or an object");
                    else
                        fuzzing::check(v == 0, "the rows the layout does not show are as a fresh bank has them");
                }
        } catch (const pixsheet::InputError&) {
            // refused, with a message: what a bad file should get
        }
    }
    return 0;
}
