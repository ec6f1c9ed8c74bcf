// The Debian package that `make package` builds: its control fields, its contents, and that
// what it installs works. The test package_build makes it first, with the build's own CPack
// configuration, into PIXANE_DEB_DIR. And what `cmake --install` (`make install`) puts under a
// prefix: documents whose links and pictures work where they are installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using docs_test::quoted;
using docs_test::run;

// Contents looks for one icon file per size in the package; IconsHaveTheirSizes then reads the
// same files from the unpacked tree.
const std::vector<int> icon_sizes = {16, 32, 48, 64, 128, 256};
const std::vector<std::string> desktop_files = {"pixane.desktop", "pixane-anim.desktop", "pixane-num.desktop"};

// The newline that ends the text adds no empty line, while empty lines inside it are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The package is unpacked once into a temporary tree that the tests share and only read. Nothing
// is installed on the machine: dpkg-deb -x extracts the files without running maintainer scripts,
// so it needs no root rights.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One package is expected here. A later .deb replaces an earlier one, and the order of a
        // directory_iterator is unspecified.
        for (const auto& entry : fs::directory_iterator(PIXANE_DEB_DIR))
            if (entry.path().extension() == ".deb") deb_ = entry.path();
        // A fatal failure here leaves only this function, which is why SetUp looks at deb_ again.
        ASSERT_FALSE(deb_.empty()) << "no package in " << PIXANE_DEB_DIR;
        root_ = fs::temp_directory_path() / ("pixane-package-test-" + std::to_string(getpid()));
        fs::remove_all(root_);
        ASSERT_EQ(run("dpkg-deb -x " + quoted(deb_) + " " + quoted(root_)).status, 0);
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override {
        if (deb_.empty()) FAIL() << "no package was built";
    }

    // dpkg-deb -f with one field name prints the value alone. The newlines at its end are cut off,
    // those inside a long Description stay, and a field the package lacks gives an empty string.
    static std::string field(const std::string& name) {
        auto out = run("dpkg-deb -f " + quoted(deb_) + " " + name);
        while (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
        return out.text;
    }

    static fs::path deb_, root_;
};
fs::path Package::deb_, Package::root_;

TEST_F(Package, ControlFields) {
    EXPECT_EQ(field("Package"), "pixane");
    EXPECT_EQ(field("Version"), PIXANE_VERSION);
    auto arch = run("dpkg --print-architecture").text;
    // For "amd64\n" the last other character is at 4, so the erase starts at 5. With no output
    // npos + 1 wraps to 0, which is still a valid position.
    arch.erase(arch.find_last_not_of('\n') + 1);
    EXPECT_EQ(field("Architecture"), arch);
    EXPECT_EQ(field("Section"), "graphics");
    EXPECT_FALSE(field("Maintainer").empty());
    EXPECT_FALSE(field("Description").empty());

    // Depends, as dpkg-shlibdeps found them: the libraries the programs link, and nothing to
    // build with.
    std::set<std::string> depends;
    std::istringstream list(field("Depends"));
    // An item such as " libpng16-16 (>= 1.6)" loses its leading space and its version, because >>
    // skips blanks and stops at the next one. Of alternatives written "a | b" only the first is
    // kept.
    for (std::string item; std::getline(list, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        depends.insert(name);
    }
    // These have to be among the dependencies; others may be there too, as long as their names do
    // not contain "-dev". The libraries of optional parts are wanted only when the build has those
    // parts.
    std::vector<std::string> wanted = {"libc6", "libstdc++6", "libgcc-s1", "libpng16-16"};
    if (PIXANE_WITH_WINDOW) wanted.push_back("libsdl2-2.0-0");
    // giflib and libwebp write the captures.
    if (PIXANE_WITH_CAPTURE) wanted.insert(wanted.end(), {"libgif7", "libwebp7", "libwebpmux3"});
    if (PIXANE_WITH_PIXSHEET) wanted.insert(wanted.end(), {"libexpat1", "libzstd1"});
    for (const std::string& lib : wanted) EXPECT_TRUE(depends.contains(lib)) << lib << " missing from " << field("Depends");
    for (const std::string& name : depends) EXPECT_EQ(name.find("-dev"), std::string::npos) << name;
}

TEST_F(Package, Contents) {
    std::set<std::string> files;
    // dpkg-deb -c lists one entry per line in the manner of tar: the mode comes first, with d for
    // a directory, and the path last. The path is what follows the last space, so this relies on
    // installed names without spaces.
    for (const std::string& line : lines_of(run("dpkg-deb -c " + quoted(deb_)).text)) {
        if (line.empty() || line[0] == 'd') continue;  // directories
        files.insert(line.substr(line.rfind(' ') + 1));
    }
    // A least list: a further file does not fail the test unless it lies outside ./usr/, which the
    // last loop checks.
    std::vector<std::string> wanted = {
        "./usr/bin/pixane", "./usr/bin/anim", "./usr/bin/num",
        "./usr/share/man/man1/pixane.1.gz", "./usr/share/man/man1/anim.1.gz", "./usr/share/man/man1/num.1.gz",
        "./usr/share/doc/pixane/copyright", "./usr/share/doc/pixane/user-guide.md",
        "./usr/share/doc/pixane/file-formats.md", "./usr/share/doc/pixane/examples/stdobj.c",
        "./usr/share/doc/pixane/examples/bankview.c", "./usr/share/doc/pixane/examples/sprite.c",
    };
    for (const std::string& d : desktop_files) wanted.push_back("./usr/share/applications/" + d);
    for (int size : icon_sizes) {
        const std::string s = std::to_string(size);
        wanted.push_back("./usr/share/icons/hicolor/" + s + "x" + s + "/apps/pixane.png");
    }
    if (PIXANE_WITH_PIXSHEET) {
        wanted.push_back("./usr/bin/pixsheet");
        wanted.push_back("./usr/share/man/man1/pixsheet.1.gz");
        wanted.push_back("./usr/share/doc/pixane/pixsheet.md");
    }
    for (const std::string& f : wanted) EXPECT_TRUE(files.contains(f)) << f;
    for (const std::string& f : files) EXPECT_EQ(f.rfind("./usr/", 0), 0u) << f;
}

TEST_F(Package, AptAcceptsItAndItsDependencies) {
    // With -s apt-get resolves the dependencies and prints what it would do, but changes nothing.
    // A line that begins "Inst" names a package it would install.
    const auto out = run("apt-get -s -q install " + quoted(deb_) + " 2>&1");
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("Inst pixane"), std::string::npos) << out.text;
}

TEST_F(Package, InstalledProgramsStart) {
    const fs::path bin = root_ / "usr/bin";
    const struct {
        const char* program;
        const char* script;
        const char* last_line;
    } runs[] = {
        {"pixane", "key Space\nwait 100\nkey Esc\nwait 40\nkey y\n", "Thank You For Using PIXANE\n"},
        {"anim", "wait 100\nkey Space\n", "Created using Pixane\n"},
        {"num", "wait 100\nkey Space\nwait 12000\nkey Space\n", "Created using Pixane\n"},
    };
    for (const auto& r : runs) {
        // The full path makes run_script start the unpacked program, where other tests give it a
        // bare name. Only the end of the output is compared, so a program may print more before
        // its last line.
        const auto result = testing_support::run_script((bin / r.program).string(), r.script);
        EXPECT_EQ(result.status, 0) << r.program << ": " << result.err;
        EXPECT_TRUE(result.out.ends_with(r.last_line)) << r.program << ": " << result.out;
    }
    if (PIXANE_WITH_PIXSHEET) {
        EXPECT_EQ(run(quoted(bin / "pixsheet") + " --help >/dev/null 2>&1").status, 0);
        // The literals around PIXANE_VERSION are joined to it when this is compiled, so the macro
        // has to be a string literal.
        EXPECT_EQ(run(quoted(bin / "pixsheet") + " --version 2>&1").text, "pixsheet (pixane) " PIXANE_VERSION "\n");
    }
}

TEST_F(Package, DesktopEntriesStartInstalledProgramsWithTheIcon) {
    for (const std::string& d : desktop_files) {
        const fs::path entry = root_ / "usr/share/applications" / d;
        const auto check = run("desktop-file-validate " + quoted(entry) + " 2>&1");
        EXPECT_EQ(check.status, 0) << d;
        // The validator can print warnings and still exit with 0, so its output must be empty as
        // well.
        EXPECT_EQ(check.text, "") << d;
        std::string exec, icon;
        for (const std::string& line : lines_of(testing_support::text_file(entry))) {
            if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
            if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
        }
        // The whole value of Exec= is taken as a file name in usr/bin, so an entry that passed
        // arguments to its program would fail here.
        EXPECT_TRUE(fs::exists(root_ / "usr/bin" / exec)) << d << ": Exec=" << exec;
        EXPECT_EQ(icon, "pixane") << d;
    }
}

// The icon at each size: a PNG of that many pixels square, with an alpha channel (colour 0 of
// the drawn object is transparent).
TEST_F(Package, IconsHaveTheirSizes) {
    for (int size : icon_sizes) {
        const std::string s = std::to_string(size);
        const std::string png = testing_support::text_file(root_ / ("usr/share/icons/hicolor/" + s + "x" + s + "/apps/pixane.png"));
        // The furthest byte read below is number 25, so 26 bytes are enough. The ASSERT stops
        // before any read past the end.
        ASSERT_GE(png.size(), 26u) << size;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // PNG stores its numbers with the high byte first: 00 00 01 00 is 256. The cast to uint8_t
        // keeps a char above 127 from being sign-extended and setting the higher bits.
        auto be32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(png[at + i]);
            return v;
        };
        EXPECT_EQ(be32(16), static_cast<std::uint32_t>(size));  // IHDR width
        EXPECT_EQ(be32(20), static_cast<std::uint32_t>(size));  // IHDR height
        EXPECT_EQ(static_cast<int>(png[25]), 6) << size;        // RGBA
    }
}

TEST_F(Package, InstalledManualPagesRender) {
    std::vector<std::string> pages = {"pixane", "anim", "num"};
    if (PIXANE_WITH_PIXSHEET) pages.push_back("pixsheet");
    for (const std::string& page : pages) {
        const fs::path gz = root_ / "usr/share/man/man1" / (page + ".1.gz");
        // The order of the redirections matters: standard error goes to the captured output first,
        // and only then is the page itself discarded. man reads the compressed page directly.
        const auto warnings = run("MANWIDTH=80 man --warnings -l " + quoted(gz) + " 2>&1 >/dev/null");
        EXPECT_EQ(warnings.status, 0) << page;
        EXPECT_EQ(warnings.text, "") << page;
    }
}

// The links of a Markdown document, by line: [text](target), ![alt](target), and the src and
// href of its HTML; none in code blocks.
std::vector<std::pair<int, std::string>> links_of(const std::string& text) {
    // A Markdown target ends at the first blank or bracket, so a title after it is dropped:
    // [a](b.png "Title") gives b.png. The HTML pattern contains )" itself and therefore needs the
    // re delimiter of its raw string.
    static const std::regex markdown(R"(\]\(([^)\s]+)[^)]*\))"), html(R"re((?:src|href)="([^"]+)")re");
    std::vector<std::pair<int, std::string>> links;
    bool in_code = false;
    int number = 0;
    for (const std::string& line : lines_of(text)) {
        // Lines in code blocks are counted too, so that the numbers fit the document.
        ++number;
        if (line.starts_with("```")) in_code = !in_code;
        if (in_code) continue;
        for (const std::regex* r : {&markdown, &html})
            for (std::sregex_iterator m(line.begin(), line.end(), *r), end; m != end; ++m)
                links.emplace_back(number, (*m)[1].str());
    }
    return links;
}

// The anchors of a document's headings, as a Markdown viewer makes them ("## Recording a
// session" is #recording-a-session).
std::set<std::string> anchors_of(const std::string& text) {
    std::set<std::string> anchors;
    bool in_code = false;
    for (const std::string& line : lines_of(text)) {
        if (line.starts_with("```")) in_code = !in_code;
        if (in_code || !line.starts_with('#')) continue;
        const auto start = line.find_first_not_of("# ");
        if (start == std::string::npos) continue;
        std::string anchor;
        // Letters become lower case, each space becomes a hyphen, hyphens and underscores stay,
        // and other characters vanish. "The editor's keys" gives the-editors-keys, and "A & B"
        // gives a--b with two hyphens, because its two spaces are not merged.
        for (char c : line.substr(start)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ' || c == '-' || c == '_')
                anchor += c == ' ' ? '-' : c;
        }
        anchors.insert(anchor);
    }
    return anchors;
}

// The installation runs once for the suite. Its status and output are kept rather than asserted on
// the spot, so that SetUp can fail each test with the log of what went wrong.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = fs::temp_directory_path() / ("pixane-install-test-" + std::to_string(getpid()));
        fs::remove_all(prefix_);
        const auto out = run(quoted(PIXANE_CMAKE) + " --install " + quoted(PIXANE_BUILD_DIR) + " --prefix " +
                             quoted(prefix_) + " 2>&1");
        status_ = out.status;
        log_ = out.text;
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }

    void SetUp() override { ASSERT_EQ(status_, 0) << log_; }

    static fs::path prefix_;
    static int status_;
    static std::string log_;
};
fs::path Installed::prefix_;
int Installed::status_ = -1;
std::string Installed::log_;

TEST_F(Installed, EveryLinkAndPictureOfTheDocumentsLeadsToAnInstalledFile) {
    // PIXANE_INSTALL_DOCDIR has to be relative: joining an absolute path with / would drop the
    // prefix.
    const fs::path docs = prefix_ / PIXANE_INSTALL_DOCDIR;
    ASSERT_TRUE(fs::exists(docs / "README.md"));
    for (const auto& entry : fs::directory_iterator(docs)) {
        if (entry.path().extension() != ".md") continue;
        const std::string name = entry.path().filename().string();
        const auto links = links_of(testing_support::text_file(entry.path()));
        // Without this, a links_of that found nothing would let the loop below pass unnoticed.
        if (name == "README.md") {
            EXPECT_FALSE(links.empty());
        }
        for (const auto& [line, link] : links) {
            if (link.find("://") != std::string::npos || link.starts_with("mailto:")) continue;
            // "guide.md#keys" splits into guide.md and keys. "#keys" leaves the path empty and so
            // means the document itself, and without a # the substr up to npos is the whole link.
            const auto hash = link.find('#');
            const std::string path = link.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
            // A build without pixsheet installs neither its guide nor its manual page.
            if (!PIXANE_WITH_PIXSHEET && path.find("pixsheet") != std::string::npos) continue;
            // Folding the ".." parts works on the text alone and lets the prefix comparison see a
            // link that climbs out. The slash added to the prefix there keeps a sibling directory
            // whose name merely starts the same from matching.
            const fs::path target = path.empty() ? entry.path() : (docs / path).lexically_normal();
            const std::string where = name + ":" + std::to_string(line) + ": " + link;
            EXPECT_EQ(target.string().rfind(prefix_.string() + "/", 0), 0u) << where << " leads out of the installation";
            EXPECT_TRUE(fs::exists(target)) << where << " leads to nothing installed";
            // A missing target has been reported just above, so its headings are not looked for.
            if (!anchor.empty() && target.extension() == ".md" && fs::exists(target)) {
                EXPECT_TRUE(anchors_of(testing_support::text_file(target)).contains(anchor)) << where << ": no such heading";
            }
        }
    }
}

}  // namespace
