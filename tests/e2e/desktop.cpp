#include "tests/e2e/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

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

bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// "NAME=value" entries: those of base, with extra ones added or replacing.
std::vector<std::string> mergeEnvironment(std::vector<std::string> base,
                                          const std::vector<std::string>& extra) {
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        base.erase(std::remove_if(base.begin(), base.end(),
                                  [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                   base.end());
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
    if (options.audio)
        startAudio();
}

Desktop::~Desktop() {
    stopProgram();
    stopProcess(recorder_);
    stopProcess(audioServer_);
    stopProcess(trayHost_);
    stopProcess(windowManager_);
    stopProcess(xServer_);
    std::error_code ignored;
    if (!scratch_.empty())
        std::filesystem::remove_all(scratch_, ignored);
}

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
    std::string number;
    pollfd wait{displayPipe[0], POLLIN, 0};
    const auto deadline = Clock::now() + 10s;
    char c = 0;
    while (Clock::now() < deadline && poll(&wait, 1, 100) >= 0) {
        if (!(wait.revents & (POLLIN | POLLHUP)))
            continue;
        if (read(displayPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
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
    error_ = "trayer did not show its panel: " + readWhole(scratch_ / "trayer.log");
    return false;
}

bool Desktop::startAudio() {
    const std::filesystem::path runtime = scratch_ / "pulse";
    std::filesystem::create_directories(runtime);
    const std::string socket = (runtime / "native").string();
    audioServer_ =
        spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--disable-shm=yes", "--log-target=stderr", "-L",
               "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
               "module-null-sink sink_name=varnek rate=44100 channels=1 norewinds=1"},
              mergeEnvironment(environment(),
                               {"HOME=" + runtime.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                "XDG_CONFIG_HOME=" + runtime.string()}),
              -1, (scratch_ / "pulseaudio.log").string());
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
    std::vector<std::string> ours;
    if (!display_.empty())
        ours.push_back("DISPLAY=" + display_);
    if (!pulseServer_.empty())
        ours.push_back("PULSE_SERVER=" + pulseServer_);
    // Tests type "." and read it back; a test wanting another locale says so.
    ours.push_back("LC_ALL=C.UTF-8");
    // Tests of the widgets run offscreen; the program here runs on the display.
    env = mergeEnvironment(env, ours);
    env.erase(
        std::remove_if(env.begin(), env.end(),
                       [](const std::string& e) { return e.rfind("QT_QPA_PLATFORM=", 0) == 0; }),
        env.end());
    return mergeEnvironment(env, extra);
}

pid_t Desktop::startProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnvironment) const {
    return spawn(argv, environment(extraEnvironment), -1, "");
}

pid_t Desktop::startProgram(const std::vector<std::string>& extraEnvironment) {
    const std::filesystem::path runtime = scratch_ / "runtime";
    std::filesystem::create_directories(runtime);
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
    if (code >= 0)
        program_ = -1;
    return code;
}

void Desktop::stopProgram() {
    stopProcess(program_);
}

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

CommandResult Desktop::run(const std::vector<std::string>& argv,
                           std::chrono::milliseconds timeout) const {
    CommandResult result;
    int output[2];
    if (pipe(output) != 0)
        return result;
    const pid_t pid = spawn(argv, environment(), output[1], "");
    close(output[1]);
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    pollfd wait{output[0], POLLIN, 0};
    while (Clock::now() < deadline) {
        if (poll(&wait, 1, 50) <= 0)
            continue;
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    result.exitCode = waitUntil(pid, deadline);
    if (result.exitCode < 0) {
        kill(pid, SIGKILL);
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
            const auto at = line.find(label);
            if (at != std::string::npos)
                *value = std::atoi(line.c_str() + at + std::strlen(label));
        }
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const std::string extents = run({"xprop", "-id", windowId, "_NET_FRAME_EXTENTS"}).output;
    const auto equals = extents.find('=');
    if (equals != std::string::npos)
        std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &geometry.frameLeft,
                    &geometry.frameRight, &geometry.frameTop, &geometry.frameBottom);
    return geometry;
}

QImage Desktop::screenshot() const {
    const std::filesystem::path file = scratch_ / "screen.png";
    run({"import", "-window", "root", file.string()});
    QImage image(QString::fromStdString(file.string()));
    std::filesystem::remove(file);
    return image;
}

std::string Desktop::readProgramFile(const std::string& name) const {
    return readWhole(programFolder_ / name);
}

void Desktop::writeProgramFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(programFolder_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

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
    for (std::size_t end; (end = tape.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(tape.substr(start, end - start));
    return lines;
}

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
    stopProcess(recorder_);
    const std::filesystem::path file = scratch_ / "recording.raw";
    std::filesystem::remove(file);
    const int output = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    recorder_ = spawn({"parec", "--device=varnek.monitor", "--raw", "--format=s16le",
                       "--rate=44100", "--channels=1", "--latency-msec=20"},
                      environment(), output, (scratch_ / "parec.log").string());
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
    stopProcess(recorder_);
    const std::string bytes = readWhole(scratch_ / "recording.raw");
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

int peakLevel(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

} // namespace varnek::e2e
