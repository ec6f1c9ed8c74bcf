// Fuzz target: the L command with its .inf and .dat readers, on any three files (or fewer). The
// load either keeps the whole bank, when a file is missing, or takes each file as far as it goes:
// the records and the row table are then exactly what the files and the earlier bank make them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "files.h"
#include "fuzz_machine.h"
#include "load_input.h"
#include "pixane.h"

namespace {

struct Snapshot {
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(bank_bytes);
    animrow rows[10];
    std::int16_t map[100][100];
};

Snapshot take_snapshot() {
    Snapshot s;
    std::memcpy(s.block.data(), st1, bank_bytes);
    std::memcpy(s.rows, animobjects, sizeof animobjects);
    std::memcpy(s.map, layarr, sizeof layarr);
    return s;
}

bool set_up() {
    fuzzing::machine().set_mode(pc::VideoMode::graphics320x200);
    initarray();
    return true;
}

// A bank where every byte says something, so that a byte the load should have kept or cleared
// cannot pass by chance.
void fill_bank() {
    auto* block = reinterpret_cast<std::uint8_t*>(st1);
    for (std::size_t i = 0; i < bank_bytes; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    auto* rows = reinterpret_cast<std::uint8_t*>(animobjects);
    for (std::size_t i = 0; i < sizeof animobjects; ++i) rows[i] = static_cast<std::uint8_t>(i * 13 + 5);
    // The slots themselves always point at their own records in a running editor.
    for (int r = 0; r < 10; ++r)
        for (int s = 0; s < 10; ++s) pointslot(r, s);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) layarr[x][y] = static_cast<std::int16_t>((x * 31 + y) % 101 - 1);
}

void put_file(const char* name, bool present, std::span<const std::uint8_t> bytes) {
    std::filesystem::remove(name);
    if (present) std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What the records must hold: every pixel cleared, then the .inf laid over them as far as it goes.
std::vector<std::uint8_t> expected_block(const Snapshot& before, std::span<const std::uint8_t> inf) {
    std::vector<std::uint8_t> block = before.block;
    for (std::size_t k = 0; k < 100; ++k) std::memset(block.data() + k * sizeof(fshape) + offsetof(fshape, shp), 0, 256);
    if (!inf.empty()) std::memcpy(block.data(), inf.data(), std::min(inf.size(), block.size()));
    return block;
}

void check_rows(const Snapshot& before, std::span<const std::uint8_t> dat) {
    std::uint8_t expected[sizeof animobjects];
    std::memcpy(expected, before.rows, sizeof expected);
    if (!dat.empty()) std::memcpy(expected, dat.data(), std::min(dat.size(), sizeof expected));
    animrow rows[10];
    std::memcpy(rows, expected, sizeof rows);
    for (int r = 0; r < 10; ++r)
        for (int s = 0; s < 10; ++s)
            rows[r].obj[s] = {static_cast<std::uint16_t>((r * 10 + s) * sizeof(fshape)), 0};
    fuzzing::check(std::memcmp(rows, animobjects, sizeof rows) == 0,
                   "the row table is the .dat as far as it goes, every slot pointing at its own record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = set_up();
    (void)ready;
    const fuzzing::InScratchDirectory here;
    const fuzzing::LoadFiles files = fuzzing::split_load_input({data, size});
    put_file("z.map", files.has_map, files.map);
    put_file("z.inf", files.has_inf, files.inf);
    put_file("z.dat", files.has_dat, files.dat);
    fill_bank();
    const Snapshot before = take_snapshot();

    fuzzing::type("z\r");
    fileread2();
    fuzzing::check(fuzzing::machine().keyboard().size() == 0, "the name prompt takes the name and its Enter");

    if (!files.has_map || !files.has_inf || !files.has_dat) {
        const Snapshot after = take_snapshot();
        fuzzing::check(after.block == before.block && std::memcmp(after.rows, before.rows, sizeof after.rows) == 0 &&
                           std::memcmp(after.map, before.map, sizeof after.map) == 0,
                       "a load that cannot open a file leaves the bank as it was");
    } else {
        const std::vector<std::uint8_t> block = expected_block(before, files.inf);
        fuzzing::check(std::memcmp(block.data(), st1, bank_bytes) == 0,
                       "the records are the .inf as far as it goes, with the pixels beyond it cleared");
        check_rows(before, files.dat);
    }

    // What the main loop does after L, whatever the load found.
    sp = 0;
    rw = 0;
    placeshape(rw, sp);
    Draw_Data_to_Grid(rw, sp);
    return 0;
}
