// The click heard as a user hears it: keys typed on a real display while
// the sound server's sink is recorded, and the sounds in the recording
// counted. The desktop's beep is made audible too: the sound server plays a
// quiet, long tone for every bell of the X server.

#include "tests/e2e/desktop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace varnek::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

constexpr int SamplesPerMs = 44100 / 1000;
// A millisecond whose loudest sample stays under this is quiet.
constexpr int Quiet = 400;
// A click peaks at about 16,800 and rings down within 15 ms; the bell's tone
// (hearTheBell) stays at about 1,600 for 200 ms.
constexpr int ClickLoudness = 3000;
constexpr int WholeClickPeak = 10000;

// A stretch of sound between quiet gaps of at least 3 ms.
struct Sound {
    int startMs = 0;
    int lengthMs = 0;
    int peak = 0;
};

std::vector<int> millisecondPeaks(const std::vector<std::int16_t>& samples) {
    std::vector<int> peaks;
    for (std::size_t start = 0; start + SamplesPerMs <= samples.size(); start += SamplesPerMs)
        peaks.push_back(peakLevel(
            {samples.begin() + long(start), samples.begin() + long(start + SamplesPerMs)}));
    return peaks;
}

std::vector<Sound> sounds(const std::vector<std::int16_t>& samples) {
    std::vector<Sound> found;
    int quietMs = 1000;
    const std::vector<int> peaks = millisecondPeaks(samples);
    for (int ms = 0; ms < int(peaks.size()); ++ms) {
        if (peaks[std::size_t(ms)] < Quiet) {
            ++quietMs;
            continue;
        }
        if (quietMs >= 3)
            found.push_back({ms, 0, 0});
        quietMs = 0;
        found.back().lengthMs = ms - found.back().startMs + 1;
        found.back().peak = std::max(found.back().peak, peaks[std::size_t(ms)]);
    }
    return found;
}

std::vector<Sound> clicks(const std::vector<std::int16_t>& samples) {
    std::vector<Sound> found;
    for (const Sound& sound : sounds(samples))
        if (sound.peak >= ClickLoudness)
            found.push_back(sound);
    return found;
}

std::vector<Sound> bells(const std::vector<std::int16_t>& samples) {
    std::vector<Sound> found;
    for (const Sound& sound : sounds(samples))
        if (sound.peak < ClickLoudness && sound.lengthMs >= 100)
            found.push_back(sound);
    return found;
}

// For failure messages: where each sound starts, and how loud it is.
std::string describe(const std::vector<Sound>& heard) {
    std::string text = std::to_string(heard.size()) + " heard (ms:peak)";
    for (const Sound& sound : heard)
        text += " " + std::to_string(sound.startMs) + ":" + std::to_string(sound.peak);
    return text;
}

class SoundOnDesktop : public testing::Test {
protected:
    static DesktopOptions withAudio(std::string programFolderName = "program") {
        DesktopOptions options;
        options.audio = true;
        options.programFolderName = std::move(programFolderName);
        return options;
    }

    explicit SoundOnDesktop(DesktopOptions options = withAudio()) : desktop(options) {}

    void SetUp() override { ASSERT_TRUE(desktop.ok()) << desktop.error(); }

    void startCalculator() {
        program = desktop.startProgram();
        window = desktop.waitForWindow();
        ASSERT_FALSE(window.empty()) << "no Varnek window";
        ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", window}));
    }

    // Types keys one at a time, as the active window gets them from the
    // keyboard, with a pause after each.
    void typeSlowly(const std::string& keys, std::chrono::milliseconds pause) {
        for (char key : keys) {
            ASSERT_TRUE(desktop.xdotool({"type", "--", std::string(1, key)}));
            std::this_thread::sleep_for(pause);
        }
    }

    // Everything played while the keys are typed, and a little after.
    std::vector<std::int16_t> recordTyping(const std::string& keys,
                                           std::chrono::milliseconds pause) {
        desktop.startRecording();
        typeSlowly(keys, pause);
        std::this_thread::sleep_for(400ms);
        return desktop.stopRecording();
    }

    // Makes every bell of the X server play a tone of its own.
    void hearTheBell() {
        const std::string tone = (desktop.programFolder().parent_path() / "bell.wav").string();
        ASSERT_EQ(desktop
                      .run({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", tone, "synth", "0.2",
                            "sine", "880", "vol", "0.05"})
                      .exitCode,
                  0);
        ASSERT_EQ(desktop.run({"pactl", "upload-sample", tone, "bell"}).exitCode, 0);
        ASSERT_EQ(desktop
                      .run({"pactl", "load-module", "module-x11-bell",
                            "display=" + desktop.display(), "sample=bell", "sink=varnek"})
                      .exitCode,
                  0);
    }

    Desktop desktop;
    pid_t program = -1;
    std::string window;
};

TEST_F(SoundOnDesktop, KeysALittleApartClickEveryOne) {
    startCalculator();
    const std::string keys = "1234567890c1234567890c1234567890c1234567";
    ASSERT_EQ(keys.size(), 40u);
    const std::vector<Sound> heard = clicks(recordTyping(keys, 400ms));
    EXPECT_EQ(heard.size(), keys.size()) << describe(heard);
}

TEST_F(SoundOnDesktop, KeysATenthOfASecondApartClickEach) {
    startCalculator();
    const std::string keys = "123456789c123456789c1234";
    const std::vector<Sound> heard = clicks(recordTyping(keys, 100ms));
    EXPECT_EQ(heard.size(), keys.size()) << describe(heard);
}

// Each new click cuts the one before short, and the last one sounds whole.
TEST_F(SoundOnDesktop, AQuickRunKeepsItsOrderAndItsLastKeyStillClicks) {
    startCalculator();
    typeSlowly("c", 500ms); // the first click also connects to the sound server
    // 1+2+...+12=, and on the tape each operator key after the first
    // prints the sum so far.
    std::string keys;
    Lines tape{"0"};
    for (int term = 1, sum = 0; term <= 12; ++term) {
        const std::string symbol = term < 12 ? "+" : "=";
        keys += std::to_string(term) + symbol;
        tape.push_back(std::to_string(term));
        tape.push_back(symbol);
        sum += term;
        if (term > 1)
            tape.push_back(std::to_string(sum));
    }

    desktop.startRecording();
    const Clock::time_point started = Clock::now();
    // xdotool waits half its delay after pressing a key and half after
    // releasing it: 30 gives a key every 15 ms.
    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "30", "--", keys}));
    const auto typingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    std::this_thread::sleep_for(400ms);
    const std::vector<Sound> heard = clicks(desktop.stopRecording());

    EXPECT_EQ(desktop.waitForTapeLines(tape.size()), tape);
    ASSERT_FALSE(heard.empty()) << "no click at all";
    const int heardMs = heard.back().startMs - heard.front().startMs;
    EXPECT_GE(heardMs, typingMs - 150) << "clicks stopped before the keys did; " << describe(heard);
    EXPECT_GE(heard.back().peak, WholeClickPeak) << describe(heard);
    EXPECT_GE(heard.back().lengthMs, 10) << "the last click was cut";
}

TEST_F(SoundOnDesktop, CtrlSSilencesTheClickAndBringsItBack) {
    startCalculator();
    for (int round = 0; round < 3; ++round) {
        const std::vector<Sound> on = clicks(recordTyping("c123", 300ms));
        EXPECT_EQ(on.size(), 4u) << "round " << round << ", sound on: " << describe(on);
        ASSERT_TRUE(desktop.xdotool({"key", "ctrl+s"}));
        const std::vector<std::int16_t> off = recordTyping("4567", 300ms);
        EXPECT_LT(peakLevel(off), 100) << "round " << round << ", sound off";
        ASSERT_TRUE(desktop.xdotool({"key", "ctrl+s"}));
    }
    // Quick keys with the sound on keep their order.
    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "1", "+1="}));
    EXPECT_EQ(desktop.waitForTapeLines(8),
              Lines({"0", "0", "0", "1234567", "+", "1", "=", "1234568"}));
}

TEST_F(SoundOnDesktop, ClicksComeBackWhenTheSoundServerRestarts) {
    startCalculator();
    EXPECT_EQ(clicks(recordTyping("123", 300ms)).size(), 3u);
    ASSERT_TRUE(desktop.restartAudio());
    const std::vector<Sound> heard = clicks(recordTyping("456789", 300ms));
    EXPECT_EQ(heard.size(), 6u) << describe(heard);
}

class SoundInALatin1Folder : public SoundOnDesktop {
protected:
    SoundInALatin1Folder() : SoundOnDesktop(withAudio("caf\xE9")) {}
};

TEST_F(SoundInALatin1Folder, EveryKeyClicks) {
    startCalculator();
    const std::vector<Sound> heard = clicks(recordTyping("12345", 300ms));
    EXPECT_EQ(heard.size(), 5u) << describe(heard);
}

// clic.wav that no key may wait for: each gives the desktop's beep.
enum class Unplayable { Fifo, LinkToZeroDevice, LinkToTerminalDevice };

struct UnplayableCase {
    const char* name;
    Unplayable file;
};

class UnplayableSoundOnDesktop : public SoundOnDesktop,
                                 public testing::WithParamInterface<UnplayableCase> {
protected:
    void SetUp() override {
        SoundOnDesktop::SetUp();
        const std::filesystem::path sound = desktop.programFolder() / "clic.wav";
        std::filesystem::remove(sound);
        switch (GetParam().file) {
        case Unplayable::Fifo:
            ASSERT_EQ(mkfifo(sound.c_str(), 0644), 0); // no writer ever comes
            break;
        case Unplayable::LinkToZeroDevice:
            std::filesystem::create_symlink("/dev/zero", sound);
            break;
        case Unplayable::LinkToTerminalDevice:
            std::filesystem::create_symlink("/dev/ptmx", sound); // never any output
            break;
        }
        hearTheBell();
    }
};

TEST_P(UnplayableSoundOnDesktop, KeysBeepWithoutWaitingAndTheProgramEnds) {
    startCalculator();
    const std::vector<Sound> beeps = bells(recordTyping("1234", 400ms));
    EXPECT_EQ(beeps.size(), 4u) << describe(beeps);

    ASSERT_TRUE(desktop.xdotool({"type", "--delay", "30", "+56x7-8/2="}));
    EXPECT_EQ(desktop.waitForTapeLines(14, 3s),
              Lines({"1234", "+", "56", "x", "1290", "7", "-", "9030", "8", "/", "9022", "2", "=",
                     "4511"}));

    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(desktop.waitForProgramExit(5s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ClicWav, UnplayableSoundOnDesktop,
    testing::Values(UnplayableCase{"Fifo", Unplayable::Fifo},
                    UnplayableCase{"LinkToZeroDevice", Unplayable::LinkToZeroDevice},
                    UnplayableCase{"LinkToTerminalDevice", Unplayable::LinkToTerminalDevice}),
    [](const testing::TestParamInfo<UnplayableCase>& info) { return info.param.name; });

} // namespace
} // namespace varnek::e2e
