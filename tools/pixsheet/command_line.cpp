/*
 * Turns the argument words into one CommandLine or throws a UsageError that says what is wrong. A
 * table gives each command its operand count and the options it takes; the parser walks the words
 * once, hands each option to set_option, and then checks the number of operands. Only after that
 * does check_command look at what the options and file names mean together, since it reads the
 * operands by position. No file is opened here: names are judged by their text.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "bank_files.h"
#include "errors.h"
#include "file_names.h"
#include "layout_map.h"
#include "sheet.h"
#include "tile_map.h"
#include "tiled_map.h"

namespace pixsheet {

// The limits for scales, delays and names are written out in this text, while the checks below
// take several of them from constants, so a change to one has to be made in both places.
const char usage_text[] =
    "Usage: pixsheet COMMAND [OPTIONS] FILES\n"
    "Sprite sheets in and out of the pixane editor's files (NAME.std, .inf, .dat, .map).\n"
    "\n"
    "  pixsheet export NAME.std|NAME.inf OUT.png [--scale N] [--grid] [--used]\n"
    "                 [--transparent [INDEX]]\n"
    "      The 100 objects as a 160 x 160 indexed PNG, 10 x 10 objects of 16 x 16 (object k\n"
    "      at row k / 10, column k % 10), with the default VGA palette and the 5:6 pixel\n"
    "      shape of mode 0x13. --scale N (1..16) enlarges each pixel to N x N; --grid puts\n"
    "      one pixel of colour 24 between objects; --used (from an .inf file only) leaves the\n"
    "      objects whose flag is 0 blank.\n"
    "  pixsheet import IN.png NAME [--inf] [--map] [--scale N] [--grid]\n"
    "      Writes NAME.std from a sheet of 1 to 10 objects each way, taken in reading order,\n"
    "      each pixel N x N (--scale; read by its top-left pixel) and one pixel between the\n"
    "      objects with --grid. Without them the size tells: 16 to 160 pixels each way in\n"
    "      steps of 16 is a sheet at scale 1, and a whole sheet of 10 x 10 objects as export\n"
    "      makes it is read at its scale, with its grid or without; a size that does not fit\n"
    "      what the options say is refused. An indexed PNG keeps its indices when its palette\n"
    "      has the default colour at every index the picture uses (opaque, or see-through as\n"
    "      --transparent makes it); any other is laid over black and each pixel mapped to\n"
    "      the nearest colour of the default palette by Euclidean distance in OKLab (ties to\n"
    "      the lowest index), and the number of pixels that changed colour is reported. --inf\n"
    "      also writes NAME.inf and NAME.dat as the editor would (flag 1 for each object with\n"
    "      a pixel other than 0, row counters to match); --map writes an empty NAME.map,\n"
    "      which the editor needs to load the others. NAME.map is never touched without --map.\n"
    "  pixsheet import-map IN.tmx|IN.tmj|IN.json NAME\n"
    "      Writes NAME.map from a Tiled map: orthogonal, at most 100 x 50 tiles, its first\n"
    "      tile layer in CSV, XML tiles or base64, bare or with zlib, gzip or zstd. A cell\n"
    "      is the tile's gid less the first tileset's firstgid (objects 0..99), or -1\n"
    "      where the layer is empty; map rows 0..49 from the top left, the rest as a\n"
    "      fresh bank has it. Flipped or rotated tiles and gids past the 100 objects are\n"
    "      refused.\n"
    "  pixsheet map NAME.map NAME.std OUT.png [--tmx OUT.tmx [--tsx OUT.tsx]]\n"
    "               [--transparent [INDEX]]\n"
    "      The layout map as the 1600 x 800 picture it describes (100 x 50 tiles; a cell\n"
    "      that holds no object, negative or above 99, is empty). --tmx also writes a\n"
    "      Tiled map, with the sheet as its tileset in OUT-sheet.png beside it (gid =\n"
    "      object number + 1, 0 for empty). --tsx writes that tileset as a file of its own,\n"
    "      which the map refers to, with its sheet beside it (OUT-sheet.png for OUT.tsx).\n"
    "      --transparent also gives the tileset trans=\"RRGGBB\", the colour of INDEX.\n"
    "  pixsheet gif NAME.map NAME.std OUT.gif\n"
    "      The layout screen's background animation (objects 35, 36, 37 cycling in the\n"
    "      top-left 20 x 11 cells) as a looping GIF at the editor's pace.\n"
    "  pixsheet atlas NAME.std|NAME.inf OUT.png [--json OUT.json] [--used] [--scale N]\n"
    "                [--transparent [INDEX]] [--hash] [--tag NAME=A-B]... [--delay MS]\n"
    "      The sheet of export, and an atlas for game engines in the layout of Aseprite's\n"
    "      JSON export, in OUT.json beside it unless --json names another file: \"frames\",\n"
    "      a list of {\"filename\": \"NAME-NN\", \"frame\": {x, y, w, h}, ...} for objects 00 to\n"
    "      99 (with --hash an object keyed by those names), and \"meta\" with the image, its\n"
    "      size and the scale. --used (from an .inf file only) lists only the objects whose\n"
    "      flag is 1 and leaves the others blank. Each --tag NAME=A-B is an animation run of\n"
    "      objects A to B in meta.frameTags; every frame lasts MS milliseconds (as anim).\n"
    "  pixsheet anim NAME.std|NAME.inf OUT.gif|OUT.webp --objects A-B [--delay MS] [--scale N]\n"
    "                [--transparent [INDEX]]\n"
    "      Objects A to B (0..99, A not above B) in turn, looping for ever, each for MS\n"
    "      milliseconds: 100 unless --delay says otherwise, the pace of the editor's\n"
    "      animation preview (a) at speed 2; its speeds 1 to 8 are 50 to 400 ms. A GIF\n"
    "      counts in hundredths: each delay at least 2 (--delay 20 and up), their sum within\n"
    "      10 ms of the loop's time. A WebP is lossless with delays in milliseconds.\n"
    "  pixsheet c NAME.std|NAME.inf OUT.h [--map NAME.map] [--transparent [INDEX]]\n"
    "      The objects as C89 arrays that compilers of today and of DOS take: H_objects[100]\n"
    "      [256], a comment and 16 lines of 16 pixels for each object, H the header's name\n"
    "      made a C name; --map adds the 100 x 50 cells of the layout as H_map[50][100]\n"
    "      (-1 empty), --transparent defines H_TRANSPARENT.\n"
    "\n"
    "--transparent [INDEX] makes colour INDEX (0 to 255; 0 when no number follows) the\n"
    "see-through one: a tRNS entry in each PNG, the transparent index of a GIF, alpha 0 in a\n"
    "WebP. Objects may come from an .inf file wherever a .std is named. No file is replaced\n"
    "unless --force is given. The editor loads names of up to 8 characters; a longer\n"
    "NAME for the files written is refused. pixsheet --version prints the version.\n"
    "Exit status: 0 done, 1 bad input, 2 bad usage.\n";

// The version is joined on by the compiler, so the macro has to be a string literal.
const char version_text[] = "pixsheet (pixane) " PIXSHEET_VERSION "\n";

namespace {

// What may come with an option: nothing refuses even an '=', value insists on text after '=' or in
// the next word, and maybe_number takes the next word only if it is all digits.
enum class Takes { nothing, value, maybe_number };

struct OptionRule {
    std::string_view name;
    Takes takes;
};

// One command as the parser needs it. The operand count is exact, operand_text is what the error
// shows when the count is wrong, and an option that is not in the list is unknown to that command
// even if another one has it.
struct CommandRule {
    std::string_view name;
    Action action;
    std::size_t operands;
    std::string_view operand_text;
    std::vector<OptionRule> options;
};

// Options that several commands share are defined once, so that they take their value in the same
// way everywhere. The names are compared again in set_option and have to be spelled alike there.
constexpr OptionRule force{"--force", Takes::nothing};
constexpr OptionRule scale{"--scale", Takes::value};
constexpr OptionRule transparent{"--transparent", Takes::maybe_number};
constexpr OptionRule delay{"--delay", Takes::value};

// The table is built at the first call and lives until the program ends, so the parser can hold
// references and iterators into it. A new option needs a branch in set_option as well as its entry
// here; without the branch it would be accepted and have no effect.
const std::vector<CommandRule>& actions() {
    static const std::vector<CommandRule> table = {
        {"export", Action::export_sheet, 2, "NAME.std|NAME.inf OUT.png",
         {scale, {"--grid", Takes::nothing}, {"--used", Takes::nothing}, transparent, force}},
        {"import", Action::import_sheet, 2, "IN.png NAME",
         {{"--inf", Takes::nothing}, {"--map", Takes::nothing}, scale, {"--grid", Takes::nothing}, force}},
        {"import-map", Action::import_map, 2, "IN.tmx|IN.tmj|IN.json NAME", {force}},
        {"map", Action::render_map, 3, "NAME.map NAME.std OUT.png",
         {{"--tmx", Takes::value}, {"--tsx", Takes::value}, transparent, force}},
        {"gif", Action::render_gif, 3, "NAME.map NAME.std OUT.gif", {force}},
        {"atlas", Action::atlas, 2, "NAME.std|NAME.inf OUT.png",
         {{"--json", Takes::value}, {"--used", Takes::nothing}, scale, transparent, {"--hash", Takes::nothing},
          {"--tag", Takes::value}, delay, force}},
        {"anim", Action::animate, 2, "NAME.std|NAME.inf OUT.gif|OUT.webp",
         {{"--objects", Takes::value}, delay, scale, transparent, force}},
        {"c", Action::c_source, 2, "NAME.std|NAME.inf OUT.h", {{"--map", Takes::value}, transparent, force}},
    };
    return table;
}

// A whole number from `lowest` to `highest`, all of `text`.
std::optional<int> whole_number(std::string_view text, int lowest, int highest) {
    int value = 0;
    // from_chars takes no leading space or '+', and it stops at the first character that does not
    // fit. Comparing the end refuses 16x, and the error code refuses a number too large for an
    // int.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The form for options that must have a number: it turns a missing result into an error that names
// the option and its range.
int number_option(std::string_view name, std::string_view text, int lowest, int highest) {
    if (const auto value = whole_number(text, lowest, highest)) return *value;
    throw UsageError(std::string(name) + " takes a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest) + ", not '" + std::string(text) + "'");
}

// A-B, two object numbers with A not above B.
ObjectRun object_run(std::string_view option, std::string_view text) {
    // Splits at the first dash, so 35-37 gives 35 and 37. In -1-5 the first part is empty and in
    // 1--5 the second is -5, below the range, so both are refused. A single object is written 5-5.
    const std::size_t dash = text.find('-');
    const auto first = dash == std::string_view::npos ? std::nullopt : whole_number(text.substr(0, dash), 0, last_object);
    const auto last = dash == std::string_view::npos ? std::nullopt : whole_number(text.substr(dash + 1), 0, last_object);
    if (!first || !last || *first > *last)
        throw UsageError(std::string(option) + " takes objects A-B, 0 to 99 with A not above B, not '" + std::string(text) +
                         "'");
    return {*first, *last};
}

// NAME=A-B; the name is text for the atlas, which JSON holds as UTF-8.
Tag tag_option(std::string_view text) {
    // Splits at the last '=', as a run never holds one but a name may: a=b=3-5 is the run 3-5
    // named a=b. An '=' at the very start would leave the name empty.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string_view::npos || equals == 0)
        throw UsageError("--tag takes NAME=A-B, not '" + std::string(text) + "'");
    const std::string name(text.substr(0, equals));
    // XML allows tab, line feed and carriage return in its text, so these three need a test of
    // their own.
    if (!xml_can_hold(name) || name.find_first_of("\t\n\r") != std::string::npos)
        throw UsageError("--tag: the name '" + name + "' holds a control character or is not UTF-8");
    return {name, object_run("--tag", text.substr(equals + 1))};
}

// Stores one option that the parser has already found in the command's list. A repeated option
// overwrites the earlier value, except --tag, which adds a run each time. --map is a switch for
// one command and names a file for another, so its rule's takes decides which field is set. An
// empty value for --transparent means that no number was given, and selects colour 0.
void set_option(CommandLine& line, const OptionRule& option, std::string_view value) {
    const std::string_view name = option.name;
    if (name == "--scale") line.scale = number_option(name, value, 1, largest_scale);
    else if (name == "--grid") line.grid = true;
    else if (name == "--used") line.used = true;
    else if (name == "--force") line.force = true;
    else if (name == "--inf") line.inf = true;
    else if (name == "--map" && option.takes == Takes::nothing) line.map = true;
    else if (name == "--map") line.map_file = std::string(value);
    else if (name == "--tmx") line.tmx = std::string(value);
    else if (name == "--tsx") line.tsx = std::string(value);
    else if (name == "--json") line.json = std::string(value);
    else if (name == "--transparent") line.transparent = value.empty() ? 0 : number_option(name, value, 0, 255);
    else if (name == "--hash") line.hash = true;
    else if (name == "--tag") line.tags.push_back(tag_option(value));
    else if (name == "--delay") line.delay_ms = number_option(name, value, 1, longest_delay_ms);
    else if (name == "--objects") line.objects = object_run(name, value);
}

// The editor reads a file name as one word of at most 8 characters; a longer base name would
// give files it can never load.
constexpr std::size_t longest_bank_name = 8;

void check_bank_name(const std::string& command, const std::string& name) {
    if (name.empty()) throw UsageError(command + ": NAME is empty");
    // Only the last part of the path counts, so a long directory does no harm: out/FOREST has six
    // characters. A name that ends in a slash has no last part and is refused next.
    const std::string base = std::filesystem::path(name).filename().string();
    if (base.empty()) throw UsageError(command + ": NAME '" + name + "' names no file");
    // An extension typed by mistake counts too: TILES.std has nine characters and is refused. The
    // size is in bytes, so a letter outside ASCII takes more than one in UTF-8.
    if (base.size() > longest_bank_name)
        throw UsageError(command + ": the name '" + base + "' has " + std::to_string(base.size()) +
                         " characters; the editor loads names of up to 8 characters");
}

// Commands without a --used option pass false and get only the test of the extension.
void check_objects_source(const std::string& command, const std::string& source, bool used) {
    if (!is_std_name(source) && !is_inf_name(source))
        throw UsageError(command + ": the objects come from a .std or .inf file, not '" + source + "'");
    if (used && !is_inf_name(source)) throw UsageError(command + ": --used needs an .inf file; a .std file has no flags");
}

// The extension has to be given with its dot, as in the calls below.
bool has_extension(const std::string& name, std::string_view ext) { return lower_extension(name) == ext; }

// What the options say together, and of the files they name.
void check_command(CommandLine& line, const std::string& command) {
    // Relies on the operand count having been checked, which makes operands[0] and operands[1]
    // present for each case that reads them.
    switch (line.action) {
        case Action::export_sheet: check_objects_source(command, line.operands[0], line.used); break;
        // Both imports have NAME as their second operand, so they share the check.
        case Action::import_sheet:
        case Action::import_map: check_bank_name(command, line.operands[1]); break;
        case Action::render_map:
        case Action::render_gif: check_objects_source(command, line.operands[1], false); break;
        case Action::atlas:
            check_objects_source(command, line.operands[0], line.used);
            // Compares each tag with those before it, so each pair is looked at once.
            for (std::size_t i = 0; i < line.tags.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (line.tags[i].name == line.tags[j].name)
                        throw UsageError("atlas: two runs are tagged '" + line.tags[i].name + "'");
            break;
        case Action::animate:
            check_objects_source(command, line.operands[0], false);
            // The table can say that an option is allowed but not that it is required, so that is
            // tested here.
            if (!line.objects) throw UsageError("anim: --objects A-B says which objects to show");
            if (!has_extension(line.operands[1], ".gif") && !has_extension(line.operands[1], ".webp"))
                throw UsageError("anim: writes a .gif or a .webp file, not '" + line.operands[1] + "'");
            // Looks only at a delay that was typed; without --delay there is nothing to refuse.
            // --delay 10 is therefore accepted for OUT.webp and refused for OUT.gif.
            if (has_extension(line.operands[1], ".gif") && line.delay_ms && *line.delay_ms < shortest_gif_delay_ms)
                throw UsageError("anim: a GIF frame lasts at least 20 ms (2 hundredths), not " +
                                 std::to_string(*line.delay_ms));
            break;
        case Action::c_source:
            check_objects_source(command, line.operands[0], false);
            if (!has_extension(line.operands[1], ".h"))
                throw UsageError("c: writes a C header, OUT.h, not '" + line.operands[1] + "'");
            break;
        // The parser returns for these two before it gets here. They are listed because the switch
        // has no default, which lets a compiler warn about an action without a case.
        case Action::help:
        case Action::version: break;
    }
    // Comes after the switch, so when both operands are wrong it is NAME that gets reported.
    if (line.action == Action::import_map && !is_tiled_map_name(line.operands[0]))
        throw UsageError("import-map: reads a Tiled map (.tmx, .tmj or .json), not '" + line.operands[0] + "'");
    // Only the map command lists these two options, so the message can name it outright.
    if (line.tsx && !line.tmx) throw UsageError("map: --tsx is the tileset of the map that --tmx writes");
}

}  // namespace

// Options and operands may be mixed in any order after the command. The first error ends the
// parsing, so a message is about the leftmost bad word, and errors of count or combination show up
// only when every word was good.
CommandLine parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    if (args.empty()) throw UsageError("no command given (pixsheet --help lists them)");
    const auto is_help = [](std::string_view a) { return a == "--help" || a == "-h"; };
    // A request for help is a CommandLine left as it was constructed; no action is set for it.
    if (is_help(args[0]) || args[0] == "help") return line;
    if (args[0] == "--version") {
        line.action = Action::version;
        return line;
    }
    const auto& table = actions();
    const auto rule = std::find_if(table.begin(), table.end(), [&](const CommandRule& a) { return a.name == args[0]; });
    if (rule == table.end())
        throw UsageError("unknown command '" + std::string(args[0]) + "' (pixsheet --help lists them)");
    line.action = rule->action;
    const std::string command(rule->name);

    bool options_end = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty word and a lone '-' are operands. Anything longer that starts with '-' has to
        // be a known option until a "--" has been seen.
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            line.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            // From here on a file name such as -sheet.png can be given as an operand.
            options_end = true;
            continue;
        }
        // Drops whatever was collected so far. An error in an earlier word is still reported
        // first, and a --help that stands where an option's value belongs is taken as that value.
        if (is_help(arg)) return CommandLine{};
        // Without an '=' this is npos, and the substr below then keeps the whole word as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Searches this command's options only, so --grid is unknown to gif.
        const auto option = std::find_if(rule->options.begin(), rule->options.end(),
                                         [&](const OptionRule& o) { return o.name == name; });
        if (option == rule->options.end())
            throw UsageError(command + ": unknown option '" + std::string(arg) + "' (pixsheet --help lists them)");
        std::string_view value;
        switch (option->takes) {
            case Takes::value:
                // The next word is taken whatever it starts with, so --delay -5 reaches the range
                // check and is refused there with the range in the message.
                if (equals != std::string_view::npos) value = arg.substr(equals + 1);
                else if (i + 1 < args.size()) value = args[++i];
                // Catches three cases alike: no word left, nothing after the '=', and an empty
                // next word.
                if (value.empty()) throw UsageError(command + ": " + std::string(name) + " needs a value");
                break;
            case Takes::maybe_number:
                // The number may follow as the next word; anything else there is not its value.
                if (equals != std::string_view::npos) {
                    value = arg.substr(equals + 1);
                    // Has to be refused here, as set_option would read the empty value as colour
                    // 0.
                    if (value.empty()) throw UsageError(command + ": " + std::string(name) + "= needs a value");
                } else if (i + 1 < args.size() && !args[i + 1].empty() &&
                           std::all_of(args[i + 1].begin(), args[i + 1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    // In --transparent 24 OUT.png the 24 is the value; in --transparent OUT.png
                    // the name stays an operand and the value stays empty. A file name made only
                    // of digits would be taken as the number, so before such a name the colour is
                    // best written with '=', as in --transparent=0.
                    value = args[++i];
                }
                break;
            case Takes::nothing:
                if (equals != std::string_view::npos) throw UsageError(command + ": " + std::string(name) + " takes no value");
                break;
        }
        // For an option that takes nothing the value is still empty at this point.
        set_option(line, *option, value);
    }
    // Can be counted only now, as operands may come after the last option.
    if (line.operands.size() != rule->operands)
        throw UsageError(command + ": expects " + std::string(rule->operand_text) + " (pixsheet --help)");
    check_command(line, command);
    return line;
}

}  // namespace pixsheet
