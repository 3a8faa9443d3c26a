// `carsim play` and `carsim shot` as a user runs them: a session played
// through the window's input (SDL's offscreen video driver, no display)
// and recorded replays headless to the same state; a shot is a PNG of the
// scene; bad arguments and a missing display are told plainly.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/engine/texture_io.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
    int code = -1;
    std::string out;  // standard output and error together
};

Ran shell(const std::string& command) {
    Ran r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string carsim() {
    return std::string(CARSIM_PROGRAM) + " --prefs :memory: --data " + CARSIM_SOURCE_DATA_DIR;
}

// The program with a window on SDL's offscreen driver. The libraries SDL
// opens for it (Mesa's EGL, D-Bus) leave memory behind at exit, which a
// sanitizer build would report as the program's leaks; address errors are
// still checked.
std::string windowed() {
    return "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + carsim();
}

class Play : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("carsim-play-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The vehicle's position at the end of a script, as `print` shows it.
    std::string endPosition(const std::string& script) {
        write("probe.txt", read(script) + "print position Gameplay_Handler.CurrentVehicle\n");
        Ran r = shell(carsim() + " run " + file("probe.txt"));
        EXPECT_EQ(r.code, 0) << r.out;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(r.out, m, std::regex("CurrentVehicle = ([-0-9. e]+)"))) << r.out;
        return m.size() > 1 ? m[1].str() : "";
    }
    fs::path dir_;
};

TEST_F(Play, ASessionRecordedThroughTheWindowReplaysHeadlessToTheSameState) {
    const std::string session = std::string(CARSIM_TEST_DIR) + "/window/drive_session.txt";
    Ran played = shell(windowed() + " play --script " + session + " --record " + file("recorded.txt"));
    ASSERT_EQ(played.code, 0) << played.out;
    const std::string recorded = read(file("recorded.txt"));
    // Clicks on buttons come out as presses, keys and the pedal as they came.
    EXPECT_NE(recorded.find("\npress MainMenuUI/Canvas/ChallangesPanel/FreeRoamBtn\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\npress GameplayController/Canvas/StartBtn\n"), std::string::npos);
    EXPECT_NE(recorded.find("\npress GameplayController/Canvas/Display/PauseBtn\n"), std::string::npos);
    EXPECT_NE(recorded.find("\nkey UpArrow down\n"), std::string::npos);
    EXPECT_NE(recorded.find("\npointer down 1183.5 116.5\n"), std::string::npos);
    EXPECT_NE(recorded.find("\nexpect scene Gameplay\nexpect pref TotalCash 100\n"), std::string::npos);
    // The replay holds the recorded end, and it ends where the script
    // played headless does, to the last digit.
    Ran replay = shell(carsim() + " run " + file("recorded.txt"));
    EXPECT_EQ(replay.code, 0) << replay.out;
    EXPECT_EQ(endPosition(file("recorded.txt")), endPosition(session));
}

// Quitting waits for the store: a write another program keeps off the disk
// is reported in one line and the session exits 1; once the store is free,
// the same session saves and exits 0.
TEST_F(Play, AQuitWhoseProgressIsNotSavedSaysSoAndExitsOne) {
    const std::string store = file("prefs.sqlite3");
    const std::string program = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
                                std::string(CARSIM_PROGRAM) + " --prefs " + store + " --data " + CARSIM_SOURCE_DATA_DIR;
    ASSERT_EQ(shell(program + " prefs set TotalCash 1").code, 0);
    write("s.txt", "start MainMenu\nframes 2\npref set TotalCash 77\nframes 5\n");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Ran locked = shell(program + " play --script " + file("s.txt"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(locked.code, 1) << locked.out;
    EXPECT_NE(locked.out.find("carsim: progress not saved: changes to 1 key from frame 3 on"), std::string::npos) << locked.out;
    Ran freed = shell(program + " play --script " + file("s.txt"));
    EXPECT_EQ(freed.code, 0) << freed.out;
    EXPECT_EQ(shell(program + " prefs get TotalCash").out, "77\n");
}

TEST_F(Play, WithoutADisplayItSaysSoAndPointsAtShot) {
    Ran r = shell("SDL_VIDEODRIVER=nosuchdriver ASAN_OPTIONS=detect_leaks=0 " + carsim() + " play --frames 1");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("carsim: cannot open a window: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("`carsim shot`"), std::string::npos) << r.out;
}

TEST_F(Play, AShotIsAPictureOfTheSceneAtTheSizeAsked) {
    Ran r = shell(carsim() + " shot --scene MainMenu --size 640x296 --out " + file("menu.png"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, file("menu.png") + ": 640 x 296, MainMenu at 1.00 s\n");
    engine::Texture t;
    std::string why;
    ASSERT_TRUE(engine::ReadImage(file("menu.png"), t, why)) << why;
    EXPECT_EQ(t.width, 640);
    EXPECT_EQ(t.height, 296);
    // The sky at the top, something else at the bottom.
    EXPECT_NE(t.GetPixel(320, 290), t.GetPixel(320, 5));
}

TEST_F(Play, BadArgumentsAreRefusedBeforeAnythingRuns) {
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"shot --out x.png --size 0x720", "--size: '0x720' is not WIDTHxHEIGHT"},
        {"shot --out x.png --size 1280", "--size: '1280' is not WIDTHxHEIGHT"},
        {"shot --out x.png --size 99999x720", "--size: '99999x720' is not WIDTHxHEIGHT"},
        {"shot --out x.jpg", "--out: the picture is written as a PNG file"},
        {"shot --out x.png --scene Moon", "unknown scene 'Moon'"},
        {"shot --out x.png --frames -3", "--frames: '-3' is not a whole number of frames"},
        {"play --size 1280x", "--size: '1280x' is not WIDTHxHEIGHT"},
        {"play --scene Moon", "unknown scene 'Moon'"},
        {"play --script /nonexistent/script.txt", "cannot read"},
    };
    for (const Case& c : cases) {
        Ran r = shell("cd " + dir_.string() + " && " + windowed() + " " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_TRUE(fs::is_empty(dir_));  // nothing written
}

}  // namespace
