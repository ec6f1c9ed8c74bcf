// PIXANE_RECORD: a session in a real window, driven through the X server as a person drives it,
// written down as a script and played again under the headless host, which must end the same
// way: the same files, byte for byte, the same speaker, the same exit status.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host_kit/viewport.h"
#include "support/files.h"
#include "support/run.h"
#include "display_suite.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Recorded : public xsession::DisplaySuite<1280, 1024> {
protected:
    // A stroke of the left button through the cells (r, c) of the zoomed grid, in one xdotool
    // run, so that its moves reach the window faster than the editor polls.
    void stroke(unsigned long w, host_kit::Size size, const std::vector<std::pair<int, int>>& cells) {
        auto cell = [&](std::pair<int, int> rc) { return move_to(w, size, 52 + 5 * rc.second, 66 + 5 * rc.first); };
        xdotool(cell(cells.front()));
        std::this_thread::sleep_for(50ms);
        std::vector<std::string> drag = {"mousedown", "1"};
        for (const auto& rc : cells) {
            const auto move = cell(rc);
            drag.insert(drag.end(), move.begin(), move.end());
        }
        drag.insert(drag.end(), {"mouseup", "1"});
        xdotool(drag);
        std::this_thread::sleep_for(50ms);
        xdotool(move_to(w, size, 200, 150));  // the pointer put aside
        std::this_thread::sleep_for(100ms);
    }

    static std::string text_of(const fs::path& p) { return testing_support::text_file(p); }

    // Why a replay may have parted from the window's run: the window fell so far behind the real
    // clock that the machine's clock was pulled up (the recording says where).
    static std::string pulled_up(const std::string& script) {
        return script.find("clock was pulled up") != std::string::npos ? " (the window fell behind; see the recording)" : "";
    }

    static bool wait_for_file(const fs::path& p, std::chrono::seconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!fs::exists(p) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(100ms);
        return fs::exists(p);
    }
};

}  // namespace

TEST_F(Recorded, EditorSessionPlaysAgainToTheSameFourFiles) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    const fs::path recording = dirs.window / "session.script";
    xsession::Program pixane("pixane", dirs.window, display(), {"PIXANE_RECORD=" + recording.string()});
    const unsigned long w = window_of(pixane);
    const host_kit::Size size = window_size(w);
    ASSERT_GT(size.w, 0);

    xdotool({"key", "space"});  // past the banner, into the editor
    std::this_thread::sleep_for(300ms);
    stroke(w, size, {{2, 2}, {2, 3}, {2, 4}, {3, 4}, {4, 4}, {4, 5}});
    xdotool({"key", "KP_Add"});  // the next object, which gets a stroke of its own
    std::this_thread::sleep_for(200ms);
    stroke(w, size, {{8, 1}, {9, 2}, {10, 3}, {11, 4}});
    xdotool({"key", "f"});  // flipped left to right
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "x"});
    std::this_thread::sleep_for(200ms);
    xdotool({"key", "KP_Subtract"});  // back to the first, flipped top to bottom
    std::this_thread::sleep_for(200ms);
    xdotool({"key", "f"});
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "y"});
    std::this_thread::sleep_for(200ms);
    xdotool({"key", "s"});
    xdotool({"type", "rec"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_for_file(dirs.window / "rec.std"));
    xdotool({"key", "Escape"});
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "y"});
    const auto status = pixane.wait(10s);
    ASSERT_TRUE(status.has_value()) << "pixane did not end";
    ASSERT_EQ(*status, 0) << pixane.err();

    const std::string script = text_of(recording);
    ASSERT_EQ(script.rfind("# pixane recorded by the window host on ", 0), 0u) << script;
    EXPECT_NE(script.find("press left"), std::string::npos) << script;

    const auto replay = testing_support::run_script("pixane", script, dirs.headless);
    EXPECT_EQ(replay.status, *status) << replay.err;
    for (const char* ext : {".map", ".std", ".inf", ".dat"}) {
        const auto recorded = text_of(dirs.window / (std::string("rec") + ext));
        EXPECT_FALSE(recorded.empty()) << ext;
        const auto played = replay.file(std::string("rec") + ext);
        EXPECT_TRUE(std::string(played.begin(), played.end()) == recorded) << ext << " differs in the replay" << pulled_up(script);
    }
}

TEST_F(Recorded, NumSessionPlaysAgainWithTheSameSpeaker) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    fs::copy_file(testing_support::build_dir() / "samples" / "numb.std", dirs.window / "numb.std");
    fs::copy_file(testing_support::build_dir() / "samples" / "numb.std", dirs.headless / "numb.std");
    const fs::path recording = dirs.window / "session.script";
    const fs::path log = dirs.window / "speaker.log";
    xsession::Program num("num", dirs.window, display(),
                          {"PIXANE_RECORD=" + recording.string(), "PIXANE_SPEAKERLOG=" + log.string(),
                           "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dirs.window / "sound.raw").string()});
    window_of(num);
    xdotool({"key", "space"});
    // 280 clicks, each on and off; then a key ends it.
    const auto end = std::chrono::steady_clock::now() + 60s;
    auto lines = [&] {
        const std::string t = text_of(log);
        return std::count(t.begin(), t.end(), '\n');
    };
    while (lines() < 560 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(200ms);
    std::this_thread::sleep_for(300ms);
    xdotool({"key", "space"});
    const auto status = num.wait(10s);
    ASSERT_TRUE(status.has_value()) << "num did not end";
    ASSERT_EQ(*status, 0) << num.err();

    const std::string recorded_log = text_of(log);
    ASSERT_GE(std::count(recorded_log.begin(), recorded_log.end(), '\n'), 560);
    const std::string script = text_of(recording);
    const auto replay = testing_support::run_script("num", "host speakerlog replay.log\n" + script, dirs.headless);
    EXPECT_EQ(replay.status, *status) << replay.err;
    EXPECT_EQ(text_of(dirs.headless / "replay.log"), recorded_log) << pulled_up(script);
}

TEST_F(Recorded, ShiftF12CapturesTheWindowsRunAndIsNotRecorded) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    for (const char* ext : {".std", ".map", ".inf", ".dat"})
        fs::copy_file(testing_support::build_dir() / "samples" / (std::string("mirx1") + ext), dirs.window / (std::string("mirx1") + ext));
    const fs::path recording = dirs.window / "session.script";
    xsession::Program anim("anim", dirs.window, display(), {"PIXANE_RECORD=" + recording.string()});
    window_of(anim);
    xdotool({"key", "shift+F12"});
    std::this_thread::sleep_for(1s);
    xdotool({"key", "shift+F12"});
    ASSERT_TRUE(wait_for_file(dirs.window / "anim-0001.gif"));
    ASSERT_TRUE(anim.running()) << "the capture key reached the program: " << anim.err();
    xdotool({"key", "space"});
    const auto status = anim.wait(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << anim.err();

    // A whole GIF of about a second of anim's band moving (the machine's clock keeps to the
    // real one).
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dirs.window / "anim-0001.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 400);
    int delay_cs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        delay_cs += gcb.DelayTime;
    }
    EXPECT_GT(gif->ImageCount, 20);
    EXPECT_GT(delay_cs, 80);
    EXPECT_LT(delay_cs, 300);
    DGifCloseFile(gif, &error);
    // Only the Space that ended it is in the recording.
    const std::string script = text_of(recording);
    EXPECT_EQ(script.find("F12"), std::string::npos) << script;
    EXPECT_NE(script.find("key Space"), std::string::npos) << script;
}

// A capture that cannot be written ends with its message, and the program goes on: a user's
// unsaved work must not go with it. The run still ends with status 2.
TEST_F(Recorded, ACaptureThatCannotBeWrittenLeavesTheProgramRunning) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    for (const char* ext : {".std", ".map", ".inf", ".dat"})
        fs::copy_file(testing_support::build_dir() / "samples" / (std::string("mirx1") + ext), dirs.window / (std::string("mirx1") + ext));
    xsession::Program anim("anim", dirs.window, display());
    window_of(anim);
    // Its current directory taken away under it: nothing can be created there, whoever runs it.
    // The standard error file is kept under another name to be read at the end.
    const fs::path kept_err = dirs.headless / "stderr.txt";
    fs::create_hard_link(dirs.window / "stderr.txt", kept_err);
    fs::remove_all(dirs.window);
    xdotool({"key", "shift+F12"});
    xdotool({"key", "F12"});
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(anim.running()) << text_of(kept_err);
    xdotool({"key", "space"});
    const auto status = anim.wait(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 2);
    const std::string err = text_of(kept_err);
    EXPECT_NE(err.find("anim: anim-0001.gif: cannot write the capture (No such file or directory)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("anim: cannot write a screenshot here\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST(RecordInto, ADirectoryOrAFullDiskStopsAtOnceInOneLine) {
    const fs::path dir = testing_support::fresh_dir();
    for (const char* program : {"pixane", "anim", "num"}) {
        // No display either: the recording is looked at before any window.
        for (const std::string& target : {dir.string(), std::string("/dev/full")}) {
            xsession::Program p(program, dir, "", {"PIXANE_RECORD=" + target});
            const auto status = p.wait(20s);
            ASSERT_TRUE(status.has_value());
            EXPECT_EQ(*status, 1) << program << " " << target;
            const std::string err = p.err();
            EXPECT_NE(err.find(target + ": cannot record"), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(p.out(), "") << program;
        }
    }
}

// The files the window host writes by the variables of its environment are opened before the
// program starts, by the rules of a save: a FIFO once kept it in open() for ever, and a symlink
// that another user put in a sticky directory anyone may write to is not followed. Either stops
// it at once, with one line and status 1.
class StartOutputs : public Recorded {
protected:
    void refused_at_start(bool fifo) {
        const fs::path dir = testing_support::fresh_dir();
        fs::create_directory(dir / "shared");
        fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
        ASSERT_TRUE(testing_support::write_file(dir / "victim", "kept"));
        const struct {
            const char* variable;
            const char* says;
        } outputs[] = {
            {"PIXANE_RECORD", "cannot record here"},
            {"PIXANE_RETRACE_LOG", "cannot write the retrace log"},
            {"PIXANE_SPEAKERLOG", "cannot write the speaker log"},
        };
        for (const auto& o : outputs) {
            SCOPED_TRACE(o.variable);
            const fs::path path = fifo ? dir / (std::string(o.variable) + ".fifo") : dir / "shared" / o.variable;
            if (fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else {
                fs::create_symlink(dir / "victim", path);
                ASSERT_EQ(::lchown(path.c_str(), 4242, 4242), 0);
            }
            xsession::Program p("num", dir, display(), {std::string(o.variable) + "=" + path.string()});
            const auto status = p.wait(20s);
            ASSERT_TRUE(status.has_value()) << "it hung";
            EXPECT_EQ(*status, 1);
            const std::string why = fifo ? "not a regular file" : "another user's symlink in a sticky directory";
            EXPECT_EQ(p.err(), "num: " + path.string() + ": " + o.says + " (" + why + ")\n");
            EXPECT_EQ(p.out(), "");
            EXPECT_EQ(text_of(dir / "victim"), "kept");
        }
    }
};

TEST_F(StartOutputs, AFifoStopsItAtOnce) { refused_at_start(true); }

TEST_F(StartOutputs, AnotherUsersLinkInAStickyDirectoryStopsItAtOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's can be made only as root";
    refused_at_start(false);
}

// F12 and Shift+F12 take the first PROGRAM-NNNN name that nothing has: a FIFO or a symlink
// already there is passed over, not opened.
TEST_F(Recorded, ScreenshotsAndCapturesPassOverWhatStandsAtTheirNames) {
    const xsession::RunDirs dirs = xsession::run_dirs();
    for (const char* ext : {".std", ".map", ".inf", ".dat"})
        fs::copy_file(testing_support::build_dir() / "samples" / (std::string("mirx1") + ext), dirs.window / (std::string("mirx1") + ext));
    ASSERT_TRUE(testing_support::write_file(dirs.headless / "victim", "kept"));
    ASSERT_EQ(::mkfifo((dirs.window / "anim-0001.png").c_str(), 0600), 0);
    fs::create_symlink(dirs.headless / "victim", dirs.window / "anim-0001.gif");
    xsession::Program anim("anim", dirs.window, display());
    window_of(anim);
    xdotool({"key", "F12"});
    xdotool({"key", "shift+F12"});
    std::this_thread::sleep_for(500ms);
    xdotool({"key", "shift+F12"});
    ASSERT_TRUE(wait_for_file(dirs.window / "anim-0002.gif"));
    xdotool({"key", "space"});
    const auto status = anim.wait(10s);
    ASSERT_TRUE(status.has_value()) << "it hung";
    EXPECT_EQ(*status, 0) << anim.err();
    EXPECT_GT(fs::file_size(dirs.window / "anim-0002.png"), 0u);
    EXPECT_GT(fs::file_size(dirs.window / "anim-0002.gif"), 0u);
    EXPECT_TRUE(fs::is_fifo(dirs.window / "anim-0001.png"));
    EXPECT_EQ(text_of(dirs.headless / "victim"), "kept");
}
