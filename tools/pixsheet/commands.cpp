#include "commands.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "animation.h"
#include "animation_file.h"
#include "atlas.h"
#include "bank_files.h"
#include "c_source.h"
#include "colour_match.h"
#include "errors.h"
#include "file_names.h"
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

OutputFiles::Writer png_of(IndexedImage image, std::optional<std::uint8_t> transparent = std::nullopt) {
    return [image = std::move(image), transparent](int fd) -> std::string {
        // A stream of its own on the temporary, closed here; the temporary's descriptor stays.
        const int own = ::dup(fd);
        std::FILE* stream = own < 0 ? nullptr : ::fdopen(own, "wb");
        if (stream == nullptr) {
            if (own >= 0) ::close(own);
            return system_error("cannot write it");
        }
        const bool written =
            pngio::write_indexed(stream, image.width, image.height, image.pixels, default_palette(), true, transparent);
        const bool closed = std::fclose(stream) == 0;
        return written && closed ? std::string{} : system_error("cannot write it");
    };
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::optional<std::uint8_t> see_through(const CommandLine& line) {
    if (!line.transparent) return std::nullopt;
    return static_cast<std::uint8_t>(*line.transparent);
}

// `target` as a file beside `from` names it: relative to from's directory, with forward slashes.
std::string relative_name(const fs::path& target, const fs::path& from) {
    std::error_code error;
    const fs::path base = fs::absolute(from, error).parent_path().lexically_normal();
    const fs::path whole = fs::absolute(target, error).lexically_normal();
    const fs::path relative = whole.lexically_relative(base);
    return (relative.empty() ? whole : relative).generic_string();
}

// A file that names another (a map its tileset, a tileset or an atlas its sheet) must be able to
// hold the name, or it would name no file.
void check_names(const fs::path& file, const std::string& name, const char* what) {
    if (!xml_can_hold(name))
        throw InputError(file.string() + ": cannot name its " + what + " " + name +
                         " (a control character or a name that is not UTF-8)");
}

// NAME-sheet.png beside NAME.tmx or NAME.tsx: the sheet a tileset cuts its tiles from.
fs::path sheet_beside(const fs::path& file) {
    fs::path sheet = file;
    sheet.replace_filename(file.stem().string() + "-sheet.png");
    return sheet;
}

// An indexed sheet is taken by its indices only where each index it uses shows the colour the
// editor shows for it, opaque or wholly see-through (as a sheet exported with --transparent
// marks a colour). An image editor that keeps a picture indexed may still reorder or shorten
// its palette; such a sheet is taken by its colours.
bool has_default_colours(const SheetPicture& picture, const std::vector<std::size_t>& read) {
    std::array<bool, 256> used{};
    for (const std::size_t at : read) used[picture.indices[at]] = true;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        if (i >= picture.palette.size() || !(picture.palette[i] == default_palette()[i])) return false;
        if (picture.alpha[i] != 0 && picture.alpha[i] != 0xFF) return false;
    }
    return true;
}

// The colour a viewer shows for a pixel, laid over black; an index past the end of the palette
// is shown black, as most viewers show it.
pixels::Rgb shown_colour(const SheetPicture& picture, std::size_t at) {
    if (!picture.indexed) return picture.colours[at];
    const std::uint8_t index = picture.indices[at];
    if (index >= picture.palette.size()) return {0, 0, 0};
    const std::uint8_t alpha = picture.alpha[index];
    const auto over_black = [alpha](std::uint8_t c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
    const pixels::Rgb& c = picture.palette[index];
    return {over_black(c.r), over_black(c.g), over_black(c.b)};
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
    out.add(line.operands[1], png_of(compose_sheet(bank, {line.scale_or_1(), line.grid, line.used}), see_through(line)));
    out.commit();
}

void import_sheet(const CommandLine& line) {
    const fs::path source = line.operands[0];
    const std::string name = line.operands[1];
    OutputFiles out(line.force);
    out.add_input(source);
    const SheetPicture picture = read_sheet_png(source, line.scale, line.grid);
    const SheetLayout& layout = picture.layout;
    // Where each object pixel is read: the top-left pixel of its block.
    std::vector<std::size_t> read;
    for (int k = 0; k < layout.objects(); ++k)
        for (int i = 0; i < object_bytes; ++i) read.push_back(sheet_pixel(layout, picture.width, k, i));
    const bool by_index = picture.indexed && has_default_colours(picture, read);
    std::array<ObjectPixels, object_count> objects{};
    long changed = 0;
    ColourMatcher matcher(default_palette());
    for (std::size_t n = 0; n < read.size(); ++n) {
        std::uint8_t& pixel = objects[n / object_bytes][n % object_bytes];
        if (by_index) {
            pixel = picture.indices[read[n]];
            continue;
        }
        const pixels::Rgb colour = shown_colour(picture, read[n]);
        pixel = matcher.nearest(colour);
        if (!(default_palette()[pixel] == colour)) ++changed;
    }
    const Bank bank = bank_from_pixels(objects);
    out.add(name + ".std", std_image(bank));
    if (line.inf) {
        out.add(name + ".inf", inf_image(bank));
        out.add(name + ".dat", dat_image(bank));
    }
    if (line.map) out.add(name + ".map", bytes_of(layout_map_text(fresh_layout_map())));
    // Said before the files are put in place: a report that cannot be written stops the command.
    if (!by_index) {
        std::printf("%s: %ld of %zu pixels changed colour\n", for_terminal(source.string()).c_str(), changed,
                    read.size());
        check_standard_output();
    }
    out.commit();
}

void render_map(const CommandLine& line) {
    OutputFiles out(line.force);
    const auto [bank_path, map, bank] = read_map_inputs(line, out);
    out.add(line.operands[2], png_of(render_cells(map, bank, layout_columns, layout_rows), see_through(line)));
    if (line.tmx) {
        const fs::path tmx = *line.tmx;
        // The sheet lies beside the file that holds the tileset.
        const fs::path tileset_file = line.tsx ? fs::path(*line.tsx) : tmx;
        const fs::path sheet = sheet_beside(tileset_file);
        const std::string sheet_name = sheet.filename().string();
        check_names(tileset_file, sheet_name, "sheet");
        const std::string bank_name = bank_path.stem().string();
        Tileset tileset{bank_name, sheet_name, std::nullopt};
        if (line.transparent) tileset.trans = default_palette()[*line.transparent];
        if (line.tsx) {
            const std::string tsx_name = relative_name(*line.tsx, tmx);
            check_names(tmx, tsx_name, "tileset");
            out.add(tmx, bytes_of(tmx_text(map, tsx_name)));
            out.add(*line.tsx, bytes_of(tsx_text(tileset)));
        } else {
            out.add(tmx, bytes_of(tmx_text(map, tileset)));
        }
        out.add(sheet, png_of(compose_sheet(bank, {}), see_through(line)));
    }
    out.commit();
}

void render_gif(const CommandLine& line) {
    OutputFiles out(line.force);
    const auto [bank_path, map, bank] = read_map_inputs(line, out);
    std::vector<IndexedImage> frames = animation_frames(map, bank);
    if (frames.size() == 1) {
        out.add(line.operands[2], still_gif_file(std::move(frames.front())));
    } else {
        // Each frame for the pass rounded to whole hundredths, as this picture has always had it.
        const double frame_ms = 10.0 * std::lround(pass_ms(animated_cells(map)) / 10);
        out.add(line.operands[2], animation_file(moving_picture::Format::gif, evenly_timed(std::move(frames), frame_ms)));
    }
    out.commit();
}

void write_atlas(const CommandLine& line) {
    const fs::path source = line.operands[0];
    const fs::path png = line.operands[1];
    fs::path json = png;
    json.replace_extension(".json");
    if (line.json) json = *line.json;
    OutputFiles out(line.force);
    out.add_input(source);
    const Bank bank = read_bank(source);
    AtlasSpec request;
    request.name = source.stem().string();
    request.image = relative_name(png, json);
    check_names(json, request.image, "sheet");
    request.scale = line.scale_or_1();
    for (int k = 0; k < object_count; ++k)
        if (!line.used || bank.used[k]) request.objects.push_back(k);
    request.tags = line.tags;
    request.duration_ms = line.delay_ms.value_or(default_delay_ms);
    request.hash = line.hash;
    const std::string text = atlas_json(request);
    out.add(png, png_of(compose_sheet(bank, {request.scale, false, line.used}), see_through(line)));
    out.add(json, bytes_of(text));
    out.commit();
}

void write_animation(const CommandLine& line) {
    const fs::path source = line.operands[0];
    const fs::path target = line.operands[1];
    OutputFiles out(line.force);
    out.add_input(source);
    const Bank bank = read_bank(source);
    std::vector<IndexedImage> frames;
    for (int k = line.objects->first; k <= line.objects->last; ++k)
        frames.push_back(object_picture(bank.objects[k], line.scale_or_1()));
    Animation animation = evenly_timed(std::move(frames), line.delay_ms.value_or(default_delay_ms));
    animation.transparent = see_through(line);
    const auto format = lower_extension(target) == ".gif" ? moving_picture::Format::gif : moving_picture::Format::webp;
    out.add(target, animation_file(format, std::move(animation)));
    out.commit();
}

void write_c_source(const CommandLine& line) {
    const fs::path source = line.operands[0];
    const fs::path header = line.operands[1];
    OutputFiles out(line.force);
    out.add_input(source);
    if (line.map_file) out.add_input(*line.map_file);
    const Bank bank = read_bank(source);
    std::optional<LayoutMap> map;
    if (line.map_file) map = read_layout_map(*line.map_file);
    CSourceSpec request;
    request.prefix = c_name(header.stem().string());
    request.source = source.filename().string();
    request.bank = &bank;
    request.map = map ? &*map : nullptr;
    request.transparent = line.transparent;
    out.add(header, bytes_of(c_header(request)));
    out.commit();
}

}  // namespace pixsheet
