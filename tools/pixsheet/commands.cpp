#include "commands.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "animation.h"
#include "bank_files.h"
#include "colour_match.h"
#include "errors.h"
#include "gif_writer.h"
#include "layout_map.h"
#include "output_files.h"
#include "png/png_writer.h"
#include "png_reader.h"
#include "sheet.h"
#include "terminal_text.h"
#include "tile_map.h"

namespace pixsheet {

namespace fs = std::filesystem;

namespace {

OutputFiles::Writer png_of(IndexedImage image) {
    return [image = std::move(image)](int fd) -> std::string {
        // A stream of its own on the temporary, closed here; the temporary's descriptor stays.
        const int own = ::dup(fd);
        std::FILE* stream = own < 0 ? nullptr : ::fdopen(own, "wb");
        if (stream == nullptr) {
            if (own >= 0) ::close(own);
            return system_error("cannot write it");
        }
        const bool written =
            pngio::write_indexed(stream, image.width, image.height, image.pixels, default_palette(), true);
        const bool closed = std::fclose(stream) == 0;
        return written && closed ? std::string{} : system_error("cannot write it");
    };
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// An indexed sheet is taken by its indices only where each index it uses shows, opaque, the
// colour the editor shows for it. An image editor that keeps a picture indexed may still
// reorder or shorten its palette; such a sheet is taken by its colours.
bool has_default_colours(const SheetPicture& picture) {
    std::array<bool, 256> used{};
    for (const std::uint8_t index : picture.indices) used[index] = true;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i] && (i >= picture.palette.size() || !picture.opaque[i] || !(picture.palette[i] == default_palette()[i])))
            return false;
    return true;
}

// An index past the end of the palette is shown black, as most viewers show it.
std::vector<pc::Rgb> indexed_colours(const SheetPicture& picture) {
    std::vector<pc::Rgb> colours;
    colours.reserve(picture.indices.size());
    for (const std::uint8_t index : picture.indices)
        colours.push_back(index < picture.palette.size() ? picture.palette[index] : pc::Rgb{0, 0, 0});
    return colours;
}

// The two inputs of `map` and `gif`: NAME.map and the objects its cells name.
struct MapInputs {
    fs::path bank_path;
    LayoutMap map;
    Bank bank;
};

MapInputs read_map_inputs(const CommandLine& line, OutputFiles& out) {
    const fs::path map_path = line.operands[0];
    const fs::path bank_path = line.operands[1];
    out.add_input(map_path);
    out.add_input(bank_path);
    return {bank_path, read_layout_map(map_path), read_bank(bank_path)};
}

}  // namespace

void check_standard_output() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw InputError("standard output: " + system_error("cannot write it"));
}

void export_sheet(const CommandLine& line) {
    const fs::path source = line.operands[0];
    OutputFiles out(line.force);
    out.add_input(source);
    const Bank bank = read_bank(source);
    out.add(line.operands[1], png_of(compose_sheet(bank, {line.scale, line.grid, line.used})));
    out.commit();
}

void import_sheet(const CommandLine& line) {
    const fs::path source = line.operands[0];
    const std::string name = line.operands[1];
    OutputFiles out(line.force);
    out.add_input(source);
    SheetPicture picture = read_sheet_png(source);
    IndexedImage sheet(picture.width, picture.height);
    const bool by_index = picture.indexed && has_default_colours(picture);
    if (picture.indexed && !by_index) picture.colours = indexed_colours(picture);
    long changed = 0;
    if (by_index) {
        sheet.pixels = std::move(picture.indices);
    } else {
        ColourMatcher matcher(default_palette());
        for (std::size_t i = 0; i < picture.colours.size(); ++i) {
            const std::uint8_t index = matcher.nearest(picture.colours[i]);
            sheet.pixels[i] = index;
            if (!(default_palette()[index] == picture.colours[i])) ++changed;
        }
    }
    const Bank bank = bank_from_pixels(cut_sheet(sheet));
    out.add(name + ".std", std_image(bank));
    if (line.inf) {
        out.add(name + ".inf", inf_image(bank));
        out.add(name + ".dat", dat_image(bank));
    }
    if (line.map) out.add(name + ".map", bytes_of(layout_map_text(fresh_layout_map())));
    // Said before the files are put in place: a report that cannot be written stops the command.
    if (!by_index) {
        std::printf("%s: %ld of %zu pixels changed colour\n", for_terminal(source.string()).c_str(), changed,
                    picture.colours.size());
        check_standard_output();
    }
    out.commit();
}

void render_map(const CommandLine& line) {
    OutputFiles out(line.force);
    const auto [bank_path, map, bank] = read_map_inputs(line, out);
    out.add(line.operands[2], png_of(render_cells(map, bank, layout_columns, layout_rows)));
    if (line.tmx) {
        const fs::path tmx = *line.tmx;
        fs::path sheet = tmx;
        sheet.replace_filename(tmx.stem().string() + "-sheet.png");
        // The TMX names its sheet: a name that XML cannot hold would name no file.
        if (!xml_can_hold(sheet.filename().string()))
            throw InputError(tmx.string() + ": a TMX file cannot name its sheet " + sheet.filename().string() +
                             " (a control character or a name that is not UTF-8)");
        out.add(tmx, bytes_of(tmx_text(map, bank_path.stem().string(), sheet.filename().string())));
        out.add(sheet, png_of(compose_sheet(bank, {})));
    }
    out.commit();
}

void render_gif(const CommandLine& line) {
    OutputFiles out(line.force);
    const auto [bank_path, map, bank] = read_map_inputs(line, out);
    const int delay_cs = static_cast<int>(std::lround(pass_ms(animated_cells(map)) / 10));
    out.add(line.operands[2], [frames = animation_frames(map, bank), delay_cs](int fd) {
        return write_gif(fd, frames, default_palette(), delay_cs, true);
    });
    out.commit();
}

}  // namespace pixsheet
