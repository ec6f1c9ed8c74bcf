/*
 * Fills a fresh bank from one seeded generator and writes it out under the given name, so a seed
 * always gives the same contents. The draws share that generator: adding, dropping or reordering
 * one changes everything drawn after it.
 */
#include "full_bank.h"

#include <random>

#include "bankfile/bankfile.h"
#include "support/bank_files.h"

namespace soak {

void write_full_bank(const std::filesystem::path& dir, const std::string& name, std::uint32_t seed) {
    std::mt19937 random(seed);
    bankfile::Bank bank = bankfile::Bank::fresh();
    for (int k = 0; k < 100; ++k) {
        const bool used = k % 4 != 3;
        bank.records[k].flag = used ? 1 : 0;
        if (used)
            for (auto& pixel : bank.records[k].pixels) pixel = static_cast<std::uint8_t>(random());
    }
    for (auto& row : bank.rows) row.objcount = static_cast<std::int16_t>(random() % 10);
    bank.point_slots();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const int roll = static_cast<int>(random() % 100);
            const bool animated_block = x < 20 && y < 11;
            // Roll 38 gives 35 + 2 = 37 inside the block but a random object outside it; roll 75
            // gives -1 in both.
            const int v = animated_block && roll < 40 ? 35 + roll % 3 : roll < 60 ? static_cast<int>(random() % 100) : -1;
            bank.map.at(x, y) = static_cast<std::int16_t>(v);
        }
    testing_support::write_bank(dir, name, bank);
}

}  // namespace soak
