#pragma once
// What a pixsheet command line asks for.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixsheet {

enum class Action {
    help,
    version,
    export_sheet,
    import_sheet,
    import_map,
    render_map,
    render_gif,
    atlas,
    animate,
    c_source,
};

// Objects first..last (object numbers 0..99), in that order.
struct ObjectRun {
    int first = 0;
    int last = 0;
};

// An animation run of the atlas: --tag NAME=A-B.
struct Tag {
    std::string name;
    ObjectRun objects;
};

struct CommandLine {
    Action action = Action::help;
    std::vector<std::string> operands;  // the file names, in order
    std::optional<int> scale;           // --scale N; 1 where it is not given
    bool grid = false;
    bool used = false;
    bool force = false;
    bool inf = false;
    bool map = false;                        // import --map
    std::optional<std::string> map_file;     // c --map NAME.map
    std::optional<std::string> tmx;
    std::optional<std::string> tsx;
    std::optional<std::string> json;
    std::optional<int> transparent;          // --transparent [INDEX]: the index, 0 when none is given
    bool hash = false;
    std::vector<Tag> tags;
    std::optional<int> delay_ms;
    std::optional<ObjectRun> objects;

    int scale_or_1() const { return scale.value_or(1); }
};

// The arguments after the program's name. Throws UsageError.
CommandLine parse_command_line(std::span<const std::string_view> args);

// A frame of `anim` and of the atlas lasts this long unless --delay says otherwise: the editor's
// animation preview (a) at speed 2. Its speeds 1 to 8 pause 50 ms times the speed after each
// object.
inline constexpr int preview_step_ms = 50;
inline constexpr int default_delay_ms = 2 * preview_step_ms;
// A GIF frame shorter than 2 hundredths is slowed by browsers.
inline constexpr int shortest_gif_delay_ms = 20;
inline constexpr int longest_delay_ms = 60000;

extern const char usage_text[];
extern const char version_text[];

}  // namespace pixsheet
