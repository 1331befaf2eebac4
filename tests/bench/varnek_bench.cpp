// How fast the calculator starts, how much memory it holds, and how quickly
// a key reaches the display.
//
//   varnek_bench           the whole run, figures on standard output
//   varnek_bench --bare    (used by the run) a bare Qt Widgets window
//
// Start-up and memory are measured on a desktop of their own (Xvfb with
// openbox), the program and a bare Qt Widgets window of the same size taking
// turns: the time from starting the process to its window being mapped, and
// the resident memory two seconds later. The click's memory is measured on
// another such desktop with sound: the calculator's resident memory after
// 10 keys typed with the click on and after 1,000. The key figure is taken
// in this process on the offscreen platform: a key event sent to the window
// until the display has repainted, over 10,000 keys.

#include "desktop/main_window.h"
#include "tests/e2e/desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using varnek::e2e::Desktop;

constexpr int Runs = 9;
constexpr int Keys = 10000;

int bareWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(297, 600);
    window.setWindowTitle(QStringLiteral("Bare"));
    window.show();
    return application.exec();
}

// Resident memory of a process, in KiB.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct StartFigures {
    double mappedMs = -1;
    long residentKiB = -1;
};

// Watches the root window: a window manager maps its frame there when a
// program's window appears.
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }

    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    // When the next ordinary window was mapped on the root, or false.
    bool waitForMap(Clock::time_point deadline, Clock::time_point& mapped) {
        while (Clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(200us);
                continue;
            }
            const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                               !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (isMap) {
                mapped = Clock::now();
                return true;
            }
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
};

StartFigures measureStart(Desktop& desktop, MapWatcher& watcher,
                          const std::vector<std::string>& argv) {
    StartFigures figures;
    watcher.drain();
    const Clock::time_point started = Clock::now();
    pid_t pid = desktop.startProcess(argv);
    Clock::time_point mapped;
    if (watcher.waitForMap(started + 10s, mapped)) {
        figures.mappedMs = std::chrono::duration<double, std::milli>(mapped - started).count();
        std::this_thread::sleep_for(2s);
        figures.residentKiB = residentKiB(pid);
    }
    Desktop::stopProcess(pid);
    std::this_thread::sleep_for(200ms);
    return figures;
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool benchmarkStart(const char* self) {
    Desktop desktop;
    if (!desktop.ok()) {
        std::fprintf(stderr, "varnek_bench: %s\n", desktop.error().c_str());
        return false;
    }
    MapWatcher watcher(desktop.display());
    std::vector<double> programMs, bareMs;
    std::vector<long> programKiB, bareKiB;
    for (int run = 0; run < Runs; ++run) {
        const StartFigures program =
            measureStart(desktop, watcher, {desktop.programFile().string()});
        const StartFigures bare = measureStart(desktop, watcher, {self, "--bare"});
        if (program.mappedMs < 0 || bare.mappedMs < 0) {
            std::fprintf(stderr, "varnek_bench: a window did not appear\n");
            return false;
        }
        programMs.push_back(program.mappedMs);
        bareMs.push_back(bare.mappedMs);
        programKiB.push_back(program.residentKiB);
        bareKiB.push_back(bare.residentKiB);
    }
    const double startRatio = median(programMs) / median(bareMs);
    const double memoryRatio = double(median(programKiB)) / double(median(bareKiB));
    std::printf("start to window mapped (median of %d): varnek %.1f ms, bare window %.1f ms, "
                "ratio %.2f (goal <= 1.30)\n",
                Runs, median(programMs), median(bareMs), startRatio);
    std::printf("resident memory 2 s later (median):   varnek %ld KiB, bare window %ld KiB, "
                "ratio %.2f (goal <= 1.30)\n",
                median(programKiB), median(bareKiB), memoryRatio);
    return true;
}

// Types keys into the active window, a hundred at a time (one xdotool run
// each), about 20 ms apart: the digits then clear, over and over.
bool typeKeys(const Desktop& desktop, int count) {
    const std::string cycle = "123456789c";
    for (int done = 0; done < count;) {
        std::string keys;
        for (; done < count && keys.size() < 100; ++done)
            keys += cycle[std::size_t(done) % cycle.size()];
        if (!desktop.xdotool({"type", "--delay", "40", keys}))
            return false;
    }
    return true;
}

// The click's own memory: the calculator on a desktop with sound, its
// resident memory after 10 clicked keys and after 1,000.
bool benchmarkClicks() {
    varnek::e2e::DesktopOptions options;
    options.audio = true;
    Desktop desktop(options);
    if (!desktop.ok()) {
        std::fprintf(stderr, "varnek_bench: %s\n", desktop.error().c_str());
        return false;
    }
    const pid_t pid = desktop.startProgram();
    const std::string window = desktop.waitForWindow();
    if (window.empty() || !desktop.xdotool({"windowactivate", "--sync", window})) {
        std::fprintf(stderr, "varnek_bench: the calculator's window did not appear\n");
        return false;
    }
    // Each figure is read once the last click has ended.
    if (!typeKeys(desktop, 10))
        return false;
    std::this_thread::sleep_for(2s);
    const long afterTen = residentKiB(pid);
    if (!typeKeys(desktop, 990))
        return false;
    std::this_thread::sleep_for(2s);
    const long afterThousand = residentKiB(pid);
    std::printf("resident memory after 10 clicked keys %ld KiB, after 1,000 %ld KiB: "
                "%+ld KiB (goal <= 2048)\n",
                afterTen, afterThousand, afterThousand - afterTen);
    return true;
}

// Counts the paintings of the display.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool benchmarkKeys(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    varnek::Varnek window(QFile::encodeName(folder.path()).toStdString());
    window.SonActif = 0;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    PaintCounter counter;
    window.Aff->installEventFilter(&counter);

    // Digits then clear, so every key changes the display.
    const char cycle[] = "123456789c";
    QElapsedTimer timer;
    timer.start();
    for (int key = 0; key < Keys; ++key) {
        const char typed = cycle[key % 10];
        const QString text(QLatin1Char{typed});
        const int paintsBefore = counter.paints;
        using Delivery = QWindowSystemInterface::SynchronousDelivery;
        QWindowSystemInterface::handleKeyEvent<Delivery>(window.windowHandle(), QEvent::KeyPress,
                                                         QTest::asciiToKey(typed), Qt::NoModifier,
                                                         text);
        QWindowSystemInterface::handleKeyEvent<Delivery>(window.windowHandle(), QEvent::KeyRelease,
                                                         QTest::asciiToKey(typed), Qt::NoModifier,
                                                         text);
        while (counter.paints == paintsBefore)
            QCoreApplication::processEvents();
    }
    const double microseconds = double(timer.nsecsElapsed()) / 1000.0 / Keys;
    std::printf("key event to repainted display (offscreen, %d keys): %.1f us per key "
                "(goal < 200)\n",
                Keys, microseconds);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv);
    const bool started = benchmarkStart(std::filesystem::read_symlink("/proc/self/exe").c_str());
    const bool clicked = benchmarkClicks();
    const bool keyed = benchmarkKeys(argc, argv);
    return started && clicked && keyed ? 0 : 1;
}
