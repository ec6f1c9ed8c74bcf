#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "bank_files.h"
#include "errors.h"
#include "sheet.h"
#include "tiled_map.h"

namespace pixsheet {

const char usage_text[] =
    "Usage: pixsheet COMMAND [OPTIONS] FILES\n"
    "Sprite sheets in and out of the pixane editor's files (NAME.std, .inf, .dat, .map).\n"
    "\n"
    "  pixsheet export NAME.std|NAME.inf OUT.png [--scale N] [--grid] [--used]\n"
    "      The 100 objects as a 160 x 160 indexed PNG, 10 x 10 objects of 16 x 16 (object k\n"
    "      at row k / 10, column k % 10), with the default VGA palette and the 5:6 pixel\n"
    "      shape of mode 0x13. --scale N (1..16) enlarges each pixel to N x N; --grid puts\n"
    "      one pixel of colour 24 between objects; --used (from an .inf only) leaves the\n"
    "      objects whose flag is 0 blank.\n"
    "  pixsheet import IN.png NAME [--inf] [--map]\n"
    "      Writes NAME.std from a sheet 16 to 160 pixels each way in steps of 16, objects\n"
    "      taken in reading order. An indexed PNG keeps its indices when its palette has\n"
    "      the default colour at every index the picture uses; any other is laid over\n"
    "      black and each pixel mapped to the nearest colour of the default palette by\n"
    "      Euclidean distance in OKLab (ties to the lowest index), and the number of\n"
    "      pixels that changed colour is reported. --inf also writes NAME.inf and\n"
    "      NAME.dat as the editor would (flag 1 for each object with a pixel other than 0,\n"
    "      row counters to match); --map writes an empty NAME.map, which the editor needs\n"
    "      to load the others. NAME.map is never touched without --map.\n"
    "  pixsheet import-map IN.tmx|IN.tmj|IN.json NAME\n"
    "      Writes NAME.map from a Tiled map: orthogonal, at most 100 x 50 tiles, its first\n"
    "      tile layer in CSV, XML tiles or base64, bare or with zlib, gzip or zstd. A cell\n"
    "      is the tile's gid less the first tileset's firstgid (objects 0..99), or -1\n"
    "      where the layer is empty; map rows 0..49 from the top left, the rest as a\n"
    "      fresh bank has it. Flipped or rotated tiles and gids past the 100 objects are\n"
    "      refused.\n"
    "  pixsheet map NAME.map NAME.std OUT.png [--tmx OUT.tmx]\n"
    "      The layout map as the 1600 x 800 picture it describes (100 x 50 tiles; a cell\n"
    "      that holds no object, negative or above 99, is empty). --tmx also writes a\n"
    "      Tiled map, with the sheet as its tileset in OUT-sheet.png beside it (gid =\n"
    "      object number + 1, 0 for empty).\n"
    "  pixsheet gif NAME.map NAME.std OUT.gif\n"
    "      The layout screen's background animation (objects 35, 36, 37 cycling in the\n"
    "      top-left 20 x 11 cells) as a looping GIF at the editor's pace.\n"
    "\n"
    "Objects may come from an .inf file wherever a .std is named. No file is replaced\n"
    "unless --force is given. The editor loads names of up to 8 characters; a longer\n"
    "NAME for the files written is refused. pixsheet --version prints the version.\n"
    "Exit status: 0 done, 1 bad input, 2 bad usage.\n";

const char version_text[] = "pixsheet (pixane) " PIXSHEET_VERSION "\n";

namespace {

struct OptionRule {
    std::string_view name;
    bool takes_value;
};

struct CommandRule {
    std::string_view name;
    Action action;
    std::size_t operands;
    std::string_view operand_text;
    std::vector<OptionRule> options;
};

const std::vector<CommandRule>& actions() {
    static const std::vector<CommandRule> table = {
        {"export", Action::export_sheet, 2, "NAME.std|NAME.inf OUT.png",
         {{"--scale", true}, {"--grid", false}, {"--used", false}, {"--force", false}}},
        {"import", Action::import_sheet, 2, "IN.png NAME", {{"--inf", false}, {"--map", false}, {"--force", false}}},
        {"import-map", Action::import_map, 2, "IN.tmx|IN.tmj|IN.json NAME", {{"--force", false}}},
        {"map", Action::render_map, 3, "NAME.map NAME.std OUT.png", {{"--tmx", true}, {"--force", false}}},
        {"gif", Action::render_gif, 3, "NAME.map NAME.std OUT.gif", {{"--force", false}}},
    };
    return table;
}

int parse_scale(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > largest_scale)
        throw UsageError("--scale takes a whole number from 1 to " + std::to_string(largest_scale) + ", not '" +
                         std::string(text) + "'");
    return value;
}

void set_option(CommandLine& line, std::string_view name, std::string_view value) {
    if (name == "--scale") line.scale = parse_scale(value);
    else if (name == "--grid") line.grid = true;
    else if (name == "--used") line.used = true;
    else if (name == "--force") line.force = true;
    else if (name == "--inf") line.inf = true;
    else if (name == "--map") line.map = true;
    else if (name == "--tmx") line.tmx = std::string(value);
}

// The editor reads a file name as one word of at most 8 characters; a longer base name would
// give files it can never load.
constexpr std::size_t longest_bank_name = 8;

void check_bank_name(const std::string& command, const std::string& name) {
    if (name.empty()) throw UsageError(command + ": NAME is empty");
    const std::string base = std::filesystem::path(name).filename().string();
    if (base.empty()) throw UsageError(command + ": NAME '" + name + "' names no file");
    if (base.size() > longest_bank_name)
        throw UsageError(command + ": the name '" + base + "' has " + std::to_string(base.size()) +
                         " characters; the editor loads names of up to 8 characters");
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    if (args.empty()) throw UsageError("no command given (pixsheet --help lists them)");
    const auto is_help = [](std::string_view a) { return a == "--help" || a == "-h"; };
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
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            line.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (is_help(arg)) return CommandLine{};
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto option = std::find_if(rule->options.begin(), rule->options.end(),
                                         [&](const OptionRule& o) { return o.name == name; });
        if (option == rule->options.end())
            throw UsageError(command + ": unknown option '" + std::string(arg) + "' (pixsheet --help lists them)");
        std::string_view value;
        if (option->takes_value) {
            if (equals != std::string_view::npos) value = arg.substr(equals + 1);
            else if (i + 1 < args.size()) value = args[++i];
            else throw UsageError(command + ": " + std::string(name) + " needs a value");
            if (value.empty()) throw UsageError(command + ": " + std::string(name) + " needs a value");
        } else if (equals != std::string_view::npos) {
            throw UsageError(command + ": " + std::string(name) + " takes no value");
        }
        set_option(line, name, value);
    }
    if (line.operands.size() != rule->operands)
        throw UsageError(command + ": expects " + std::string(rule->operand_text) + " (pixsheet --help)");
    if (line.action == Action::export_sheet) {
        const std::string& source = line.operands[0];
        if (!is_std_name(source) && !is_inf_name(source))
            throw UsageError("export: the objects come from a .std or .inf file, not '" + source + "'");
        if (line.used && !is_inf_name(source))
            throw UsageError("export: --used needs an .inf file; a .std file has no flags");
    }
    if (line.action == Action::render_map || line.action == Action::render_gif) {
        const std::string& source = line.operands[1];
        if (!is_std_name(source) && !is_inf_name(source))
            throw UsageError(command + ": the objects come from a .std or .inf file, not '" + source + "'");
    }
    if (line.action == Action::import_sheet || line.action == Action::import_map) check_bank_name(command, line.operands[1]);
    if (line.action == Action::import_map && !is_tiled_map_name(line.operands[0]))
        throw UsageError("import-map: reads a Tiled map (.tmx, .tmj or .json), not '" + line.operands[0] + "'");
    return line;
}

}  // namespace pixsheet
