// The README, the user guide and the editor's manual page name every key that the editor's key
// table and the layout screen act on, in their key lists.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "dos.h"
#include "editor/pixane.h"
#include "pc/keys.h"
#include "support/run.h"

namespace {

// The documents' name of the key whose word BIOS function 00h gives (or, for a word of a character
// alone, of the key that types it): the scripts' name, with the keypad's "KP" written out.
std::string document_name(std::uint16_t word) {
    if (word >> 8 == 0) {
        if (const auto named = pc::key_from_char(static_cast<char>(word))) return pc::key_name(named->key);
    }
    for (int k = 0; k <= static_cast<int>(pc::Key::kp_enter); ++k) {
        const auto key = static_cast<pc::Key>(k);
        const auto stored = pc::stored_word(key, {});
        if (!stored || pc::function00_word(*stored) != word) continue;
        const std::string name = pc::key_name(key);
        return name.rfind("KP", 0) == 0 ? "Keypad " + name.substr(2) : name;
    }
    return "no key gives " + std::to_string(word);
}

// The editor's key table, in its order.
std::vector<std::string> table_key_names() {
    std::vector<std::string> names;
    for (const std::uint16_t word : key_table_words()) names.push_back(document_name(word));
    return names;
}
const std::vector<std::string> editor_keys = table_key_names();

// The layout screen's keys, as the editor shows them on a page.
std::vector<std::string> layout_key_names() {
    std::vector<std::string> names;
    for (const dos::KeyScreen& screen : dos::key_screens()) {
        if (std::string_view(screen.name) != "layout") continue;
        for (const dos::ShownKeys& group : screen.groups)
            for (const dos::ShownKey& key : group.keys) names.push_back(document_name(key.word));
    }
    return names;
}
const std::vector<std::string> layout_keys = layout_key_names();

std::string document(const char* name) { return testing_support::text_file(testing_support::source_dir() / name); }

// The text from the heading (a whole line) to the next heading of the same kind.
std::string section(const std::string& text, const std::string& heading, const std::string& next_heading_start) {
    const auto start = text.find("\n" + heading + "\n");
    if (start == std::string::npos) return {};
    const auto end = text.find("\n" + next_heading_start, start + heading.size() + 2);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Markdown: the keys written as `K` in the first column of the section's tables.
std::set<std::string> table_keys(const std::string& markdown) {
    std::set<std::string> keys;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| ", 0) != 0) continue;
        const std::string first = line.substr(2, line.find(" |", 1) - 2);
        for (auto at = first.find('`'); at != std::string::npos; at = first.find('`', at)) {
            const auto close = first.find('`', at + 1);
            if (close == std::string::npos) break;
            keys.insert(first.substr(at + 1, close - at - 1));
            at = close + 1;
        }
    }
    return keys;
}

// A manual page: the tags of the section's .TP paragraphs (".B Keypad +, Keypad \-").
std::set<std::string> tagged_keys(const std::string& roff) {
    std::set<std::string> keys;
    std::istringstream lines(roff);
    for (std::string line, tag; std::getline(lines, line);) {
        if (line != ".TP" || !std::getline(lines, tag) || tag.rfind(".B ", 0) != 0) continue;
        tag = tag.substr(3);
        for (auto at = tag.find("\\-"); at != std::string::npos; at = tag.find("\\-")) tag.replace(at, 2, "-");
        std::istringstream names(tag);
        for (std::string name; std::getline(names, name, ',');) keys.insert(name.substr(name.find_first_not_of(' ')));
    }
    return keys;
}

std::vector<std::string> missing(const std::vector<std::string>& wanted, const std::set<std::string>& found) {
    std::vector<std::string> out;
    for (const std::string& k : wanted)
        if (!found.contains(k)) out.push_back(k);
    return out;
}

TEST(KeyLists, UserGuideHasEveryKey) {
    const std::string guide = document("docs/user-guide.md");
    EXPECT_EQ(missing(editor_keys, table_keys(section(guide, "## The editor's keys", "## "))), std::vector<std::string>{});
    EXPECT_EQ(missing(layout_keys, table_keys(section(guide, "## The layout screen", "## "))), std::vector<std::string>{});
}

TEST(KeyLists, ManualPageHasEveryKey) {
    const std::string page = document("docs/man/pixane.1");
    EXPECT_EQ(missing(editor_keys, tagged_keys(section(page, ".SH KEYS", ".SH "))), std::vector<std::string>{});
    EXPECT_EQ(missing(layout_keys, tagged_keys(section(page, ".SH LAYOUT SCREEN", ".SH "))), std::vector<std::string>{});
}

TEST(KeyLists, ReadmeHasEveryKey) {
    const std::string using_it = section(document("README.md"), "## Using it", "## ");
    EXPECT_EQ(missing(editor_keys, table_keys(using_it)), std::vector<std::string>{});
    // The layout screen's keys are told in the F8 row.
    for (const std::string& k : layout_keys) EXPECT_NE(using_it.find("`" + k + "`"), std::string::npos) << k;
}

}  // namespace
