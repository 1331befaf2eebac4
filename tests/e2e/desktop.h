#ifndef VARNEK_TESTS_E2E_DESKTOP_H
#define VARNEK_TESTS_E2E_DESKTOP_H

// A throw-away desktop for end-to-end tests: the built program run as a user
// runs it, on a display of its own, driven by xdotool.
//
//   Desktop desktop({.trayHost = true, .audio = true});
//   ASSERT_TRUE(desktop.ok()) << desktop.error();
//   desktop.startProgram();
//   const std::string window = desktop.waitForWindow();
//   desktop.xdotool({"type", "--window", window, "12+3="});
//   desktop.waitForTapeLines(5);
//
// The constructor starts, each on its own and waited for until ready:
// - Xvfb on a free display (chosen by Xvfb itself through -displayfd);
// - openbox as window manager;
// - with trayHost, trayer as system tray host at the bottom right, an
//   XEmbed tray;
// - with statusNotifierHost, a private session bus, and on it xfce4-panel at
//   the bottom of the screen with a systray (a StatusNotifierItem host, as
//   Xfce's) and a tasklist, its settings in a channel file of its own; the
//   tests reach the bus with `busctl --user` through run();
// - with audio, a PulseAudio daemon in a private runtime folder whose only
//   sink is a null sink named "varnek" that never rewinds, so its monitor
//   records every sound from its first sample;
// - a temporary program folder holding a copy of the built program and of
//   clic.wav, so the tape log and the settings file land in it.
// Every process started is stopped by its PID in the destructor (the
// program first, with SIGTERM, then the servers), and the temporary folders
// are removed. Nothing is shared with the user's own desktop, session bus or
// sound: without statusNotifierHost the program sees no session bus at all.

#include <QImage>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnek::e2e {

struct DesktopOptions {
    bool trayHost = false;
    bool statusNotifierHost = false;
    bool audio = false;
    int screenWidth = 1024;
    int screenHeight = 768;
    // The program folder's name, as bytes: it need not be valid UTF-8.
    std::string programFolderName = "program";
};

struct CommandResult {
    int exitCode = -1;  // -1 when it could not run or was stopped at its time limit
    std::string output; // standard output
};

// A window's place on the screen, in pixels.
struct WindowGeometry {
    int x = 0; // the client area's top-left corner
    int y = 0;
    int width = 0; // the client area's size
    int height = 0;
    int frameLeft = 0; // the window manager's frame around it
    int frameRight = 0;
    int frameTop = 0;
    int frameBottom = 0;
};

class Desktop {
public:
    explicit Desktop(DesktopOptions options = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // False when a server could not be started; error() says which.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    const std::string& display() const { return display_; } // ":N"
    const std::filesystem::path& programFolder() const { return programFolder_; }
    std::filesystem::path programFile() const { return programFolder_ / "varnek"; }

    // Starts the program from the program folder. extraEnvironment holds
    // "NAME=value" entries added to (or replacing) the test's environment.
    pid_t startProgram(const std::vector<std::string>& extraEnvironment = {});
    bool programRunning();
    // Waits for the program to end; its exit code, or -1 at the time limit.
    int waitForProgramExit(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // SIGTERM, then SIGKILL when it does not end within a few seconds.
    void stopProgram();

    // Kills the X server under whatever runs on it, as when a session's
    // display goes away; the window manager and the tray host end with it.
    void killXServer();

    // Starts any other program on this desktop, in the background; stop it
    // with stopProcess (the destructor does not know of it).
    pid_t startProcess(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extraEnvironment = {}) const;
    // SIGTERM, then SIGKILL when it does not end within a few seconds.
    static void stopProcess(pid_t& pid);

    // Waits for a visible window whose title is exactly title; its id.
    std::string waitForWindow(const std::string& title = "Varnek",
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whether a window whose title is exactly title is on the screen.
    bool shown(const std::string& title) const;
    // Polls condition until it holds (true) or the time is up (false).
    static bool eventually(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The centre of the program's tray icon on the screen, once it shows:
    // on trayer the program's own small window, on the panel its systray,
    // where the program's is the only icon.
    std::optional<std::pair<int, int>> trayIcon() const;
    // Clicks the tray icon with button ("1" left, "3" right), repeat times
    // 60 ms apart.
    bool clickTrayIcon(const std::string& button, int repeat = 1);
    // Two clicks on the icon within the double-click interval make a double
    // click. Waits until the last click (or activation over D-Bus) is far
    // enough back for the next to be a click of its own, and marks that one.
    void waitOutDoubleClick();

    // Runs a command on this desktop (DISPLAY, PULSE_SERVER with audio, and
    // DBUS_SESSION_BUS_ADDRESS with statusNotifierHost).
    CommandResult run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool xdotool(const std::vector<std::string>& arguments) const;
    WindowGeometry windowGeometry(const std::string& windowId) const;
    // The whole screen, as `import -window root` takes it.
    QImage screenshot() const;

    // A file of the program folder, whole; empty when missing.
    std::string readProgramFile(const std::string& name) const;
    void writeProgramFile(const std::string& name, const std::string& bytes) const;
    // The tape log's lines, without their CR LF.
    std::vector<std::string> tapeLines() const;
    // "Son top left" of Varnek.ini as an independent reader, Python's
    // configparser, sees them; empty when it can't read them.
    std::string settingsByConfigparser() const;
    // Waits until the tape holds at least count lines; the lines.
    std::vector<std::string>
    waitForTapeLines(std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // With audio: the server address for PULSE_SERVER, and a recording of
    // everything played (16-bit mono at 44100 Hz, the sink's format).
    const std::string& pulseServer() const { return pulseServer_; }
    // Stops the sound server and starts a new one at the same address, as
    // when a desktop's sound server is restarted; false when it did not.
    bool restartAudio();
    void startRecording();
    std::vector<std::int16_t> stopRecording();

private:
    bool startX(const DesktopOptions& options);
    bool startWindowManager();
    bool startTrayHost();
    bool startSessionBus();
    bool startStatusNotifierHost();
    void stopStatusNotifierHost();
    bool startAudio();
    bool prepareProgramFolder();
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

    std::string error_;
    std::filesystem::path scratch_; // holds the program folder and the audio runtime
    std::filesystem::path programFolder_;
    std::string display_;
    std::string pulseServer_;
    std::string sessionBus_; // its address, with statusNotifierHost
    std::chrono::steady_clock::time_point lastClick_;
    pid_t xServer_ = -1;
    pid_t windowManager_ = -1;
    pid_t trayHost_ = -1;
    pid_t busDaemon_ = -1;
    pid_t panelSettings_ = -1; // xfconfd, which serves the panel its channel
    pid_t panel_ = -1;
    pid_t audioServer_ = -1;
    pid_t recorder_ = -1;
    pid_t program_ = -1;
};

// The peak of a recording's absolute sample values.
int peakLevel(const std::vector<std::int16_t>& samples);

} // namespace varnek::e2e

#endif
