/*
 * Reads the layer table out of a README's text and judges the includes of a source tree by it.
 * read_table turns the rows into a Table, or gives the reason it cannot; check_tree passes that
 * Table to a Checker, which looks for the table's names on disk, then gathers the source files and
 * resolves their includes to paths from the root. The messages collect in one list in that order.
 * Paths are compared as text with forward slashes, and a folder's name ends in a slash, which is
 * what tells it from a file.
 */
#include "layer_table.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace layers {

namespace fs = std::filesystem;

namespace {

const std::string_view table_header = "| folder | what lives there | who may include it |";
// The name a row of the table would give the folder of common/ (or the file at its top) of `path`.
std::string row_name_for(const std::string& path) {
    // The path must start with common/. For example, common/mid/m.h gives mid/ with its slash, and
    // common/low.h gives low.h.
    const std::string below = path.substr(std::string_view("common/").size());
    const auto slash = below.find('/');
    return slash == std::string::npos ? below : below.substr(0, slash + 1);
}

std::string no_row(const std::string& path) {
    const std::string name = row_name_for(path);
    return "common/" + name + " has no row in the layer table of common/README.md; add one: | `" + name +
           "` | what lives there | who may include it, each folder in backquotes (`host_kit/`, `tools/pixsheet/`) |";
}

// A cell of blanks alone has to return early, since substr throws when it starts at npos.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// A cell counts only when a bar closes it. A row without its last bar therefore comes out one cell
// short, and read_table refuses it by the count.
std::vector<std::string> cells_of(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t at = line.find('|') + 1;
    for (std::size_t bar; (bar = line.find('|', at)) != std::string_view::npos; at = bar + 1)
        cells.push_back(trimmed(line.substr(at, bar - at)));
    return cells;
}

// Words outside the backquotes are ignored: "`mid/`, and the programs (`app/`)" gives mid/ and
// app/, and a plain "nothing" gives no names. A backquote without a partner ends the search.
std::vector<std::string> quoted_names(std::string_view cell) {
    std::vector<std::string> names;
    for (std::size_t open; (open = cell.find('`')) != std::string_view::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos) break;
        names.emplace_back(cell.substr(open + 1, close - open - 1));
        cell.remove_prefix(close + 1);
    }
    return names;
}

// A name of the table covers a path when it is that file, or the path lies in that folder.
bool covers(const std::string& name, const std::string& path) {
    // The slash at the end of a folder's name keeps common/mid/ from covering a file such as
    // common/middle.h.
    return name.ends_with('/') ? path.starts_with(name) : path == name;
}

bool in_common(const std::string& path) { return path.starts_with("common/"); }

// Files at the root of the tree give an empty name, so they count as one folder among themselves.
std::string top_folder(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string list_of(const std::vector<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "`" : ", `") + n + "`";
    return list;
}

// Holds the table by reference, so the table must outlive it. It serves for one run, because run
// moves the messages out.
class Checker {
public:
    Checker(const fs::path& root, const Table& table) : root_(root), table_(table) {}

    std::vector<std::string> run() {
        check_names();
        walk();
        return std::move(found_);
    }

private:
    // A name in the last column is a row of the table (in common/) or a folder of the tree.
    std::string tree_path_of(const std::string& name) const {
        // With a row `mid/`, that name means common/mid/; a name that is no row, such as `app/`,
        // is taken from the root as it stands.
        const bool is_row = std::any_of(table_.begin(), table_.end(), [&](const Row& r) { return r.name == name; });
        return is_row ? row_path(name) : name;
    }

    // A row names its folder or file from common/; a program's header that others may include
    // is named from there too (`../editor/screen_map.h`).
    static std::string row_path(const std::string& name) {
        // Normalising works on the text alone: ../app/shown.h becomes common/../app/shown.h and
        // then app/shown.h, the form in which walk and resolve give their paths.
        std::string path = (fs::path("common") / name).lexically_normal().generic_string();
        if (name.ends_with('/') && !path.ends_with('/')) path += '/';
        return path;
    }

    // The longest covering name wins, so a row for a folder inside another takes precedence over
    // the outer one. The pointer goes into the table itself, which lets check_include compare rows
    // by address.
    const Row* row_of(const std::string& path) const {
        const Row* best = nullptr;
        for (const Row& r : table_)
            if (covers(row_path(r.name), path) && (!best || r.name.size() > best->name.size())) best = &r;
        return best;
    }

    // A misspelt name would cover no file, and the permission it was meant to give would be
    // missing without a word. Both the row and those it lets in are looked up on disk.
    void check_names() {
        for (const Row& r : table_) {
            if (!fs::exists(root_ / row_path(r.name)))
                found_.push_back("common/README.md:" + std::to_string(r.line) + ": the layer table's row `" + r.name +
                                 "` is no file or folder of common/");
            for (const std::string& n : r.includers)
                if (!fs::exists(root_ / tree_path_of(n)))
                    found_.push_back("common/README.md:" + std::to_string(r.line) + ": the row `" + r.name +
                                     "` lets `" + n + "` include it, which is no row of the table and no folder of the tree");
        }
    }

    static bool is_source(const fs::path& p) {
        static const std::vector<std::string> extensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
        return std::find(extensions.begin(), extensions.end(), p.extension().string()) != extensions.end();
    }

    void walk() {
        std::vector<std::string> files;
        const auto options = fs::directory_options::skip_permission_denied;
        for (auto it = fs::recursive_directory_iterator(root_, options); it != fs::recursive_directory_iterator(); ++it) {
            const std::string rel = fs::relative(it->path(), root_).generic_string();
            if (it->is_directory()) {
                const std::string name = it->path().filename().string();
                // Only the tests folder at the root is left out, as it is compared by its whole
                // path; the other cases hold at any depth. A CMakeCache.txt marks a build tree
                // whatever its name. The folder is not entered, but the walk goes on with its
                // neighbours.
                if (name.starts_with('.') || name == "node_modules" || rel == "tests" ||
                    fs::exists(it->path() / "CMakeCache.txt"))
                    it.disable_recursion_pending();
            } else if (it->is_regular_file() && is_source(it->path())) {
                files.push_back(rel);
            }
        }
        // Directory iteration has no set order; sorting keeps the report the same from run to run.
        std::sort(files.begin(), files.end());
        std::set<std::string> without_row;
        for (const std::string& f : files) {
            // The set is reached only for files without a row, and its insert succeeds once for
            // each name, so a folder of many files is reported once. The includes of those files
            // are still checked.
            if (in_common(f) && !row_of(f) && without_row.insert(row_name_for(f)).second)
                found_.push_back(no_row(f));
            check_file(f);
        }
    }

    // Where the compiler finds an include: beside the file for "...", then under common/ (every
    // library's include root), then under the root of the tree.
    std::optional<std::string> resolve(const std::string& file, char opening, const std::string& included) const {
        // The first candidate that exists wins. In common/mid/m.cpp, "m.h" is found beside the
        // file, while "low.h" is not and is then found as common/low.h.
        std::vector<fs::path> candidates;
        if (opening == '"') candidates.push_back(fs::path(file).parent_path() / included);
        candidates.push_back(fs::path("common") / included);
        candidates.push_back(included);
        for (const fs::path& c : candidates) {
            const std::string rel = c.lexically_normal().generic_string();
            if (rel == ".." || rel.starts_with("../")) continue;  // not in the tree
            if (fs::is_regular_file(root_ / rel)) return rel;
        }
        return std::nullopt;  // a system or library header
    }

    void check_file(const std::string& file) {
        std::ifstream in(root_ / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::string_view s = line;
            // On a line of blanks the search gives npos, and min cuts that to the line's length;
            // removing more than the view holds is undefined.
            s.remove_prefix(std::min(s.size(), s.find_first_not_of(" \t")));
            if (!s.starts_with('#')) continue;
            s.remove_prefix(1);
            s.remove_prefix(std::min(s.size(), s.find_first_not_of(" \t")));
            if (!s.starts_with("include")) continue;
            s.remove_prefix(7);
            s.remove_prefix(std::min(s.size(), s.find_first_not_of(" \t")));
            // An include that names a macro has neither a quote nor an angle bracket here and is
            // passed over.
            if (s.empty() || (s[0] != '"' && s[0] != '<')) continue;
            const char opening = s[0];
            const std::size_t close = s.find(opening == '"' ? '"' : '>', 1);
            if (close == std::string_view::npos) continue;
            const std::string included(s.substr(1, close - 1));
            if (const auto target = resolve(file, opening, included))
                check_include(file + ":" + std::to_string(number) + ": #include " + opening + included +
                                  (opening == '"' ? '"' : '>'),
                              file, *target);
        }
    }

    void check_include(const std::string& where, const std::string& file, const std::string& target) {
        if (!in_common(target)) {
            // No row can lift this rule: a file of common/ may not reach outside it even where the
            // table names the target.
            if (in_common(file)) {
                found_.push_back(where + " reaches " + target +
                                 ": a file of common/ includes only common/ (common/README.md)");
                return;
            }
            if (top_folder(target) == top_folder(file)) return;
            // Another folder's file: only one the table names, for those it names.
            if (!row_of(target)) {
                found_.push_back(where + " reaches " + target + ": outside common/, a folder includes its own files " +
                                 "and those of common/ that the layer table allows it, nothing of another folder " +
                                 "(common/README.md)");
                return;
            }
        }
        // A target outside common/ has a row by now, so only one in common/ can be without.
        const Row* to = row_of(target);
        if (!to) {
            found_.push_back(where + ": " + no_row(target));
            return;
        }
        // A file without a row gives null here, which never equals the target's row, so it has to
        // be among those let in like anyone else.
        if (row_of(file) == to) return;  // a folder includes its own files
        for (const std::string& n : to->includers)
            if (covers(tree_path_of(n), file)) return;
        found_.push_back(where + ": only " + list_of(to->includers) + " may include `" + to->name +
                         "` (its row in the layer table of common/README.md)");
    }

    fs::path root_;
    const Table& table_;
    std::vector<std::string> found_;
};

}  // namespace

// Rows run from the line after the header to the first line that does not start with a bar; later
// tables are not read. Line numbers count from the start of the text, so messages point into the
// README.
std::optional<Table> read_table(const std::string& readme, std::string& error) {
    std::istringstream in(readme);
    Table table;
    bool in_table = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!in_table) {
            in_table = line.starts_with(table_header);
            continue;
        }
        if (!line.starts_with('|')) break;
        if (line.starts_with("|---")) continue;
        const auto cells = cells_of(line);
        const auto names = cells.empty() ? std::vector<std::string>{} : quoted_names(cells.front());
        // The first cell must be one quoted name and nothing more: `mid/` passes, `mid/` followed
        // by a word does not. The tests stand in this order because a cell with a quoted name has
        // at least the two characters that substr takes off.
        if (cells.size() != 3 || names.size() != 1 || names.front() != cells.front().substr(1, cells.front().size() - 2)) {
            error = "line " + std::to_string(number) + " of the layer table is not | `NAME` | what | who |: " + line;
            return std::nullopt;
        }
        table.push_back({names.front(), quoted_names(cells.back()), number});
    }
    // A header with no rows under it ends here too, with the same reason as a missing header.
    if (table.empty()) {
        error = "no table headed \"" + std::string(table_header) + "\"";
        return std::nullopt;
    }
    return table;
}

std::vector<std::string> check_tree(const fs::path& root, const Table& table) { return Checker(root, table).run(); }

}  // namespace layers
