/*
 * Builds the 256-colour palette from the DAC table on the first call, widening each channel to 8
 * bits; later calls return the same object.
 */
#include "palette.h"

#include "pc/video.h"

namespace pixsheet {

const Palette& default_palette() {
    static const Palette palette = [] {
        Palette p{};
        const auto& dac = pc::default_palette_dac();
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = {pc::dac_to_8bit(dac[i].r), pc::dac_to_8bit(dac[i].g), pc::dac_to_8bit(dac[i].b)};
        return p;
    }();
    return palette;
}

}  // namespace pixsheet
