#include "tests/e2e/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace varnek::e2e {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Starts argv with the given environment. The child's standard output goes
// to outputFd (or /dev/null), its errors to errorPath; keepFd stays open in
// it (for Xvfb's -displayfd).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outputFd,
            const std::string& errorPath, int keepFd = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Whatever the test was started with (nohup, a shell's background job),
    // each program starts with the signals as a desktop gives them.
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
    const int errors =
        errorPath.empty() ? null : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(errors >= 0 ? errors : null, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// The exit code, or -1 when it is still running at the deadline.
int waitUntil(pid_t pid, Clock::time_point deadline) {
    // waitpid has no timeout, so it is polled. The child is looked at before the clock, so one
    // that has already ended is still collected after the deadline. A child ended by a signal
    // gives 128 plus its number, for example 143 for SIGTERM (15). A waitpid error gives -1 too,
    // like a timeout.
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0)
            return -1;
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
}

// The condition is tested before the clock, so it is tried at least once even with a timeout of
// zero.
bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A file that can't be opened reads as empty, which lets callers poll for one that does not exist
// yet.
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The first line a server writes to fd, without its newline; empty when
// none comes in time.
std::string readFirstLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    const auto deadline = Clock::now() + timeout;
    char c = 0;
    while (Clock::now() < deadline && poll(&wait, 1, 100) >= 0) {
        if (!(wait.revents & (POLLIN | POLLHUP)))
            continue;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// The running processes whose parent is parent.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (name) state ppid ...", where the name may hold anything. A
        // process that ends meanwhile fails the read, and is no child.
        char buffer[512] = {};
        const int fd = open((entry.path() / "stat").c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        if (got <= 0)
            continue;
        const std::string stat(buffer, static_cast<std::size_t>(got));
        const auto nameEnd = stat.rfind(')');
        char state = 0;
        int ppid = 0;
        if (nameEnd != std::string::npos &&
            std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// A session bus that starts no service on demand: every process on it is
// one the harness started itself.
std::string sessionBusConfig(const std::filesystem::path& socketFolder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           socketFolder.string() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// One panel along the bottom of the screen: the systray first, so the
// icons sit at its left end, then the tasklist.
const char* const PanelChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
    <property name="plugin-2" type="string" value="tasklist"/>
  </property>
</channel>
)";

// xfconfd is no command: it lives in the architecture's own library folder.
std::string xfconfDaemon() {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", failed)) {
        const std::filesystem::path candidate = entry.path() / "xfce4" / "xfconf" / "xfconfd";
        if (std::filesystem::exists(candidate, failed))
            return candidate.string();
    }
    return "xfconfd";
}

// Drops the variable name from "NAME=value" entries.
void removeVariable(std::vector<std::string>& env, const std::string& name) {
    const std::string prefix = name + "=";
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
              env.end());
}

// "NAME=value" entries: those of base, with extra ones added or replacing.
std::vector<std::string> mergeEnvironment(std::vector<std::string> base,
                                          const std::vector<std::string>& extra) {
    for (const std::string& entry : extra) {
        removeVariable(base, entry.substr(0, entry.find('=')));
        base.push_back(entry);
    }
    return base;
}

} // namespace

Desktop::Desktop(DesktopOptions options) {
    char pattern[] = "/tmp/varnek-desktop-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "no temporary folder";
        return;
    }
    scratch_ = pattern;
    programFolder_ = scratch_ / options.programFolderName;
    if (!prepareProgramFolder() || !startX(options) || !startWindowManager())
        return;
    if (options.trayHost && !startTrayHost())
        return;
    if (options.statusNotifierHost && !startStatusNotifierHost())
        return;
    if (options.audio)
        startAudio();
}

Desktop::~Desktop() {
    stopProgram();
    stopProcess(recorder_);
    stopProcess(audioServer_);
    stopProcess(trayHost_);
    stopStatusNotifierHost();
    stopProcess(windowManager_);
    stopProcess(xServer_);
    std::error_code ignored;
    if (!scratch_.empty())
        std::filesystem::remove_all(scratch_, ignored);
}

// Asks with SIGTERM, and after three seconds forces the end with SIGKILL; waitUntil also collects
// the child, so no zombie is left. Setting pid to -1 makes a second call harmless and keeps a
// number the system may reuse from being signalled.
void Desktop::stopProcess(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (waitUntil(pid, Clock::now() + 3s) < 0) {
        kill(pid, SIGKILL);
        waitUntil(pid, Clock::now() + 3s);
    }
    pid = -1;
}

bool Desktop::prepareProgramFolder() {
    std::error_code failed;
    std::filesystem::create_directories(programFolder_, failed);
    // The program runs from a copy, so the Varnek.ini and Varnek.log read from this folder belong
    // to this desktop alone. If the folder could not be created, this copy fails as well, so the
    // error is not lost.
    std::filesystem::copy_file(VARNEK_PROGRAM_FILE, programFolder_ / "varnek", failed);
    if (!failed)
        std::filesystem::copy_file(VARNEK_CLICK_SOUND_FILE, programFolder_ / "clic.wav", failed);
    if (failed)
        error_ = "cannot fill the program folder: " + failed.message();
    return !failed;
}

bool Desktop::startX(const DesktopOptions& options) {
    int displayPipe[2];
    if (pipe(displayPipe) != 0) {
        error_ = "no pipe for Xvfb";
        return false;
    }
    const std::string screen =
        std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight) + "x24";
    xServer_ = spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", screen,
                      "-nolisten", "tcp", "-noreset"},
                     environment(), -1, (scratch_ / "xvfb.log").string(), displayPipe[1]);
    close(displayPipe[1]);
    const std::string number = readFirstLine(displayPipe[0], 10s);
    close(displayPipe[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool Desktop::startWindowManager() {
    windowManager_ =
        spawn({"openbox", "--sm-disable"}, environment(), -1, (scratch_ / "openbox.log").string());
    const bool ready = waitFor(
        [this] {
            // A window manager that follows the EWMH standard sets this property on the root
            // window once it runs; until then xprop has no window id to print.
            return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
                   std::string::npos;
        },
        10s);
    if (!ready)
        error_ = "openbox did not start";
    return ready;
}

bool Desktop::startTrayHost() {
    // Now and then trayer creates its panel and never maps it; a new one
    // started on the same display shows at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Ends the panel of the attempt before, so that two don't compete for the tray.
        stopProcess(trayHost_);
        trayHost_ =
            spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                   "--height", "24", "--transparent", "false", "--SetDockType", "true"},
                  environment(), -1, (scratch_ / "trayer.log").string());
        // trayer takes the tray selection before it shows its panel.
        const bool ready = waitFor(
            [this] {
                return run({"xdotool", "search", "--onlyvisible", "--class", "trayer"}).exitCode ==
                       0;
            },
            4s);
        if (ready)
            return true;
    }
    // spawn opens logs for appending, so the message holds what the attempts wrote, one after the
    // other.
    error_ = "trayer did not show its panel: " + readWhole(scratch_ / "trayer.log");
    return false;
}

bool Desktop::startSessionBus() {
    const std::filesystem::path folder = scratch_ / "bus";
    std::filesystem::create_directories(folder);
    const std::filesystem::path config = folder / "session.conf";
    std::ofstream(config) << sessionBusConfig(folder);
    int addressPipe[2];
    if (pipe(addressPipe) != 0) {
        error_ = "no pipe for dbus-daemon";
        return false;
    }
    busDaemon_ = spawn({"dbus-daemon", "--nofork", "--config-file=" + config.string(),
                        "--print-address=" + std::to_string(addressPipe[1])},
                       environment(), -1, (scratch_ / "dbus.log").string(), addressPipe[1]);
    close(addressPipe[1]);
    sessionBus_ = readFirstLine(addressPipe[0], 10s);
    close(addressPipe[0]);
    if (sessionBus_.empty())
        error_ = "dbus-daemon did not start";
    return !sessionBus_.empty();
}

bool Desktop::startStatusNotifierHost() {
    if (!startSessionBus())
        return false;
    // The panel runs its plugins in processes of their own. Made their
    // subreaper, this process gets any the panel leaves behind, and can
    // stop them by their PID.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::filesystem::path home = scratch_ / "xfce";
    const std::filesystem::path channels = home / "config/xfce4/xfconf/xfce-perchannel-xml";
    std::filesystem::create_directories(channels);
    std::ofstream(channels / "xfce4-panel.xml") << PanelChannel;
    // Its own home and settings, no accessibility bus, no dconf, no gvfs.
    const std::vector<std::string> env = environment(
        {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
         "XDG_CACHE_HOME=" + (home / "cache").string(), "XDG_DATA_HOME=" + (home / "data").string(),
         "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "GIO_USE_VFS=local"});
    const auto onBus = [this](const std::string& name) {
        return run({"busctl", "--user", "status", name}).exitCode == 0;
    };
    panelSettings_ = spawn({xfconfDaemon()}, env, -1, (scratch_ / "xfconfd.log").string());
    if (!waitFor([&] { return onBus("org.xfce.Xfconf"); }, 10s)) {
        error_ = "xfconfd did not start";
        return false;
    }
    panel_ = spawn({"xfce4-panel", "--sm-client-disable"}, env, -1,
                   (scratch_ / "xfce4-panel.log").string());
    // Qt offers its icon as a StatusNotifierItem only once a host has
    // registered with the watcher; before, it takes the XEmbed tray.
    const bool ready = waitFor(
        [this] {
            return run({"busctl", "--user", "get-property", "org.kde.StatusNotifierWatcher",
                        "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                        "IsStatusNotifierHostRegistered"})
                       .output == "b true\n";
        },
        10s);
    if (!ready)
        error_ = "xfce4-panel registered no StatusNotifier host: " +
                 readWhole(scratch_ / "xfce4-panel.log");
    return ready;
}

// The panel ends its plugins as it quits. Those still running then are this
// process's own children and are stopped too; one that is not was already
// reaped by the panel, and its PID is no longer theirs.
void Desktop::stopStatusNotifierHost() {
    const std::vector<pid_t> plugins = panel_ > 0 ? childrenOf(panel_) : std::vector<pid_t>{};
    stopProcess(panel_);
    for (pid_t plugin : plugins)
        if (waitpid(plugin, nullptr, WNOHANG) == 0)
            stopProcess(plugin);
    stopProcess(panelSettings_);
    stopProcess(busDaemon_);
}

bool Desktop::startAudio() {
    const std::filesystem::path runtime = scratch_ / "pulse";
    std::filesystem::create_directories(runtime);
    const std::string socket = (runtime / "native").string();
    // The server reads no default script (-n) and has its home and runtime folders in the scratch
    // folder, away from a sound server of the user's. Its null sink plays to no device;
    // startRecording listens to that sink's monitor.
    audioServer_ =
        spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--disable-shm=yes", "--log-target=stderr", "-L",
               "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
               "module-null-sink sink_name=varnek rate=44100 channels=1 norewinds=1"},
              mergeEnvironment(environment(),
                               {"HOME=" + runtime.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                "XDG_CONFIG_HOME=" + runtime.string()}),
              -1, (scratch_ / "pulseaudio.log").string());
    // Must be set before the wait, since pactl finds the server through the PULSE_SERVER that
    // environment derives from it. On failure it is cleared again, so later programs are not
    // pointed at a dead socket.
    pulseServer_ = "unix:" + socket;
    const bool ready = waitFor([this] { return run({"pactl", "info"}).exitCode == 0; }, 10s);
    if (!ready) {
        error_ = "pulseaudio did not start";
        pulseServer_.clear();
    }
    return ready;
}

bool Desktop::restartAudio() {
    stopProcess(recorder_);
    stopProcess(audioServer_);
    return startAudio();
}

std::vector<std::string> Desktop::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    // Tests of the widgets run offscreen; the program here runs on the
    // display. The user's own session bus stays out of it too.
    removeVariable(env, "QT_QPA_PLATFORM");
    removeVariable(env, "DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::string> ours;
    if (!display_.empty())
        ours.push_back("DISPLAY=" + display_);
    if (!pulseServer_.empty())
        ours.push_back("PULSE_SERVER=" + pulseServer_);
    if (!sessionBus_.empty())
        ours.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus_);
    // Tests type "." and read it back; a test wanting another locale says so.
    ours.push_back("LC_ALL=C.UTF-8");
    return mergeEnvironment(mergeEnvironment(env, ours), extra);
}

// The caller owns the process: its id is not kept here, so the destructor does not stop it. Its
// output and errors are discarded.
pid_t Desktop::startProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnvironment) const {
    return spawn(argv, environment(extraEnvironment), -1, "");
}

pid_t Desktop::startProgram(const std::vector<std::string>& extraEnvironment) {
    const std::filesystem::path runtime = scratch_ / "runtime";
    std::filesystem::create_directories(runtime);
    // Programs expect XDG_RUNTIME_DIR to be open to its owner alone. The folder is shared by later
    // starts on this desktop, so a second instance can find what the first put there.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    program_ = spawn(
        {programFile().string()},
        environment(mergeEnvironment({"XDG_RUNTIME_DIR=" + runtime.string()}, extraEnvironment)),
        -1, (scratch_ / "program.log").string());
    return program_;
}

bool Desktop::programRunning() {
    if (program_ <= 0)
        return false;
    int status = 0;
    // Collects the program if it has ended. Its exit code is lost then, and a later
    // waitForProgramExit returns -1, so a test that needs the code must not ask here first.
    if (waitpid(program_, &status, WNOHANG) == program_) {
        program_ = -1;
        return false;
    }
    return true;
}

int Desktop::waitForProgramExit(std::chrono::milliseconds timeout) {
    if (program_ <= 0)
        return -1;
    const int code = waitUntil(program_, Clock::now() + timeout);
    // On a timeout program_ is kept, so the program can be waited for again or stopped.
    if (code >= 0)
        program_ = -1;
    return code;
}

void Desktop::stopProgram() {
    stopProcess(program_);
}

void Desktop::killXServer() {
    if (xServer_ <= 0)
        return;
    kill(xServer_, SIGKILL);
    waitUntil(xServer_, Clock::now() + 3s);
    xServer_ = -1;
}

// The title is placed inside a regular expression and must match the whole window name, so special
// characters in it need escaping. If several windows match, the first id printed is taken.
std::string Desktop::waitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    std::string id;
    waitFor(
        [&] {
            const CommandResult found =
                run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            id = found.output.substr(0, found.output.find('\n'));
            return found.exitCode == 0 && !id.empty();
        },
        timeout);
    return id;
}

bool Desktop::shown(const std::string& title) const {
    return run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).exitCode == 0;
}

bool Desktop::eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) {
    return waitFor(condition, timeout);
}

std::optional<std::pair<int, int>> Desktop::trayIcon() const {
    // The panel's systray runs in a process of its own (class wrapper-2.0),
    // whose window is one pixel wide until it holds an icon.
    const bool onPanel = !sessionBus_.empty();
    std::istringstream ids(
        run({"xdotool", "search", "--onlyvisible", "--class", onPanel ? "wrapper-2.0" : "varnek"})
            .output);
    for (std::string id; std::getline(ids, id);) {
        const WindowGeometry at = windowGeometry(id);
        const bool icon =
            onPanel
                ? at.width >= 16 && at.height <= 32 &&
                      run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).output.find("POPUP_MENU") ==
                          std::string::npos
                : at.width > 0 && at.width <= 32 && at.height <= 32;
        if (icon)
            return std::pair(at.x + at.width / 2, at.y + at.height / 2);
    }
    return std::nullopt;
}

bool Desktop::clickTrayIcon(const std::string& button, int repeat) {
    const auto icon = trayIcon();
    if (!icon)
        return false;
    waitOutDoubleClick();
    return xdotool({"mousemove", std::to_string(icon->first), std::to_string(icon->second), "click",
                    "--repeat", std::to_string(repeat), "--delay", "60", button});
}

// Qt's double-click interval is 400 ms.
void Desktop::waitOutDoubleClick() {
    std::this_thread::sleep_until(lastClick_ + 600ms);
    lastClick_ = Clock::now();
}

// Reads the output while the command runs, because a command that fills the pipe would otherwise
// block and never exit. One deadline covers both the reading and the exit. An exitCode below 0
// means that the command did not finish in time.
CommandResult Desktop::run(const std::vector<std::string>& argv,
                           std::chrono::milliseconds timeout) const {
    CommandResult result;
    int output[2];
    if (pipe(output) != 0)
        return result;
    const pid_t pid = spawn(argv, environment(), output[1], "");
    // While the parent kept a write end open, read would never report the end of the output.
    close(output[1]);
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    pollfd wait{output[0], POLLIN, 0};
    while (Clock::now() < deadline) {
        // Waits in slices of 50 ms, so a silent command can't hold the loop much past its
        // deadline.
        if (poll(&wait, 1, 50) <= 0)
            continue;
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    // The end of the output is not yet the end of the process, so its exit is waited for
    // separately.
    result.exitCode = waitUntil(pid, deadline);
    if (result.exitCode < 0) {
        kill(pid, SIGKILL);
        // SIGKILL can't be ignored, so this wait may block; it collects the child.
        waitpid(pid, nullptr, 0);
    }
    return result;
}

bool Desktop::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv).exitCode == 0;
}

WindowGeometry Desktop::windowGeometry(const std::string& windowId) const {
    WindowGeometry geometry;
    std::istringstream info(run({"xwininfo", "-id", windowId}).output);
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &geometry.x},
                                                   {"Absolute upper-left Y:", &geometry.y},
                                                   {"Width:", &geometry.width},
                                                   {"Height:", &geometry.height}};
    for (std::string line; std::getline(info, line);)
        for (const auto& [label, value] : fields) {
            // The search respects case, so "Border width:" is not taken for "Width:". A label that
            // is not found leaves its field as it was.
            const auto at = line.find(label);
            if (at != std::string::npos)
                *value = std::atoi(line.c_str() + at + std::strlen(label));
        }
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const std::string extents = run({"xprop", "-id", windowId, "_NET_FRAME_EXTENTS"}).output;
    const auto equals = extents.find('=');
    // Without a frame there is no '=' in the answer, and the frame fields keep their starting
    // values. The order is left, right, top, bottom, not clockwise.
    if (equals != std::string::npos)
        std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &geometry.frameLeft,
                    &geometry.frameRight, &geometry.frameTop, &geometry.frameBottom);
    return geometry;
}

QImage Desktop::screenshot() const {
    const std::filesystem::path file = scratch_ / "screen.png";
    run({"import", "-window", "root", file.string()});
    QImage image(QString::fromStdString(file.string()));
    // The image is already in memory. Removing the file keeps a later capture that fails from
    // returning this old picture.
    std::filesystem::remove(file);
    return image;
}

std::string Desktop::readProgramFile(const std::string& name) const {
    return readWhole(programFolder_ / name);
}

void Desktop::writeProgramFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(programFolder_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the settings with Python's own INI parser, an independent check of the file's format. A
// missing section or key ends the script before it prints, which gives an empty string; otherwise
// the three values end with a newline.
std::string Desktop::settingsByConfigparser() const {
    return run({"python3", "-c",
                "import configparser, sys\n"
                "c = configparser.ConfigParser()\n"
                "c.read(sys.argv[1], encoding='utf-8')\n"
                "print(c['Calculatrice']['Son'], c['Position']['top'], c['Position']['left'])",
                (programFolder_ / "Varnek.ini").string()})
        .output;
}

std::vector<std::string> Desktop::tapeLines() const {
    const std::string tape = readProgramFile("Varnek.log");
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Counts a line only once its CR LF is there, so one still being written is left out:
    // "2\r\n+\r\n3" gives "2" and "+".
    for (std::size_t end; (end = tape.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(tape.substr(start, end - start));
    return lines;
}

// Returns the last lines read even after a timeout, so a failing comparison shows what the tape
// held. There can be more than count, since further lines may arrive between two looks.
std::vector<std::string> Desktop::waitForTapeLines(std::size_t count,
                                                   std::chrono::milliseconds timeout) const {
    std::vector<std::string> lines;
    waitFor(
        [&] {
            lines = tapeLines();
            return lines.size() >= count;
        },
        timeout);
    return lines;
}

void Desktop::startRecording() {
    // A recorder still running would go on holding the old file.
    stopProcess(recorder_);
    const std::filesystem::path file = scratch_ / "recording.raw";
    std::filesystem::remove(file);
    const int output = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    recorder_ = spawn({"parec", "--device=varnek.monitor", "--raw", "--format=s16le",
                       "--rate=44100", "--channels=1", "--latency-msec=20"},
                      environment(), output, (scratch_ / "parec.log").string());
    // parec has its own copy of the descriptor as standard output; the parent's is no longer
    // needed.
    close(output);
    // parec is recording once the server lists its stream.
    waitFor(
        [this] {
            return run({"pactl", "list", "short", "source-outputs"})
                       .output.find_first_not_of(" \n") != std::string::npos;
        },
        5s);
}

std::vector<std::int16_t> Desktop::stopRecording() {
    // parec must have ended before the file is read, or the last samples could be missing.
    stopProcess(recorder_);
    const std::string bytes = readWhole(scratch_ / "recording.raw");
    // Two bytes make a sample, and an odd last byte is dropped: 1001 bytes give 500 samples. The
    // bytes are copied as they are, so the machine must be little-endian like the s16le format.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Returns an int because the peak can be 32768, from a sample of -32768, which 16 bits can't hold.
// An empty recording gives 0, the same as silence.
int peakLevel(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

} // namespace varnek::e2e
