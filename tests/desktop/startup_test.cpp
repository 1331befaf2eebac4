// Start-up and shut-down of the main window: what Form_Load takes from
// Varnek.ini and the screen, what Form_Unload leaves in it, and that every
// normal end unloads once. Runs offscreen on a 1024 x 768 screen, as a
// French user, so that the regional separator is the comma.

#include "core/profile.h"
#include "desktop/main_window.h"
#include "desktop/termination_signals.h"
#include "desktop/unload_at_exit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using varnek::Varnek;

void writeFileIn(const QString& path, const char* bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::string bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Every name in a folder, FIFOs and dangling links included, sorted.
std::string namesIn(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System, QDir::Name)
        .join(' ')
        .toStdString();
}

class StartupTest : public testing::Test {
protected:
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    std::string ini() const { return path("Varnek.ini"); }

    void writeIni(const std::string& text) const { std::ofstream(ini(), std::ios::binary) << text; }
    std::string iniText() const {
        std::ifstream in(ini(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string entry(const char* section, const char* key) const {
        return varnek::readProfileString(ini(), section, key);
    }

    void load() {
        window = std::make_unique<Varnek>(QFile::encodeName(folder.path()).toStdString());
    }
    void unload() { window.reset(); }

    QTemporaryDir folder;
    std::unique_ptr<Varnek> window;
};

// 768 pixels are 11520 twips: top (11520 - 9000) / 2 - 500 = 760 twips, on
// the pixel grid 51 pixels, 765 twips. The outer width is 297 pixels (4455
// twips): left (15360 - 4455) / 2 = 5452.5 twips, 363.5 pixels, placed at
// 364, 5460 twips.
TEST_F(StartupTest, FirstStartCentresTheWindowAndUnloadCreatesTheFile) {
    load();
    EXPECT_EQ(window->SepDecimal, u',');
    EXPECT_EQ(window->engine().sepDecimal(), u',');
    EXPECT_EQ(window->SonActif, -1);
    EXPECT_EQ(window->pos(), QPoint(364, 51));
    EXPECT_EQ(window->PosHaut, 765);
    EXPECT_EQ(window->PosGauche, 5460);
    unload();
    EXPECT_EQ(entry("Calculatrice", "Son"), "Oui");
    EXPECT_EQ(entry("Position", "top"), "765");
    EXPECT_EQ(entry("Position", "left"), "5460");
}

TEST_F(StartupTest, StoredSettingsAreUsedAndWrittenBackWithTheUsersLines) {
    writeIni("; my own note\n[Calculatrice]\nSon=non\n[Position]\ntop=1500\nleft=-150\n"
             "[Mine]\nkeep=1\n");
    load();
    EXPECT_EQ(window->SonActif, 0);
    EXPECT_EQ(window->pos(), QPoint(-10, 100));
    EXPECT_EQ(window->PosHaut, 1500);
    EXPECT_EQ(window->PosGauche, -150);
    window->SonActif = -1; // Ctrl+S while it ran
    window->PosHaut = 30;  // moved, as position tracking records it
    unload();
    EXPECT_EQ(iniText(), "; my own note\n[Calculatrice]\nSon=Oui\n[Position]\ntop=30\nleft=-150\n"
                         "[Mine]\nkeep=1\n");
}

struct StoredTop {
    const char* text;
    int pixel;          // where the window's top goes
    std::int16_t twips; // PosHaut
};
void PrintTo(const StoredTop& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class StoredTopTest : public StartupTest, public testing::WithParamInterface<StoredTop> {};

// Each coordinate is decided by itself: the left is always the stored 0.
TEST_P(StoredTopTest, PlacesTheWindow) {
    writeIni("[Position]\ntop=" + std::string(GetParam().text) + "\nleft=0\n");
    load();
    EXPECT_EQ(window->pos().y(), GetParam().pixel);
    EXPECT_EQ(window->PosHaut, GetParam().twips);
    EXPECT_EQ(window->pos().x(), 0);
    EXPECT_EQ(window->PosGauche, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredTopTest,
    testing::Values(StoredTop{"0", 0, 0}, StoredTop{"-150", -10, -150},
                    StoredTop{"1e3", 67, 1005},   // 66.7 pixels
                    StoredTop{"22,5", 2, 30},     // 1.5 pixels: the even one
                    StoredTop{"22.5", 51, 765},   // not a number here: centred
                    StoredTop{"   non", 51, 765}, // centred
                    StoredTop{"NONE", 51, 765}, StoredTop{"", 51, 765}, StoredTop{"abc", 51, 765},
                    StoredTop{"1e39", 51, 765}, // beyond single precision: centred
                    // Numbers beyond the 16-bit range are held to it.
                    StoredTop{"99999999999", 2184, 32760},
                    StoredTop{"-99999999999", -2185, -32768}));

struct BadFile {
    const char* name;
    void (*make)(const std::string& ini);
    bool rewritten; // the unload can write a valid file
};
void PrintTo(const BadFile& row, std::ostream* out) {
    *out << row.name;
}

class BadSettingsFileTest : public StartupTest, public testing::WithParamInterface<BadFile> {};

// The defaults, and a valid file after the unload wherever one can be written.
TEST_P(BadSettingsFileTest, GivesTheDefaults) {
    GetParam().make(ini());
    load();
    EXPECT_EQ(window->SonActif, -1);
    EXPECT_EQ(window->pos(), QPoint(364, 51));
    unload();
    EXPECT_EQ(entry("Calculatrice", "Son"), GetParam().rewritten ? "Oui" : "");
    EXPECT_EQ(entry("Position", "top"), GetParam().rewritten ? "765" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFileTest,
    testing::Values(BadFile{"Empty", [](const std::string& ini) { std::ofstream{ini}; }, true},
                    BadFile{"Garbage",
                            [](const std::string& ini) {
                                std::ofstream out(ini, std::ios::binary);
                                for (int i = 0; i < 2000; ++i)
                                    out.put(static_cast<char>((i * 7919) % 251));
                            },
                            true},
                    BadFile{"Directory", [](const std::string& ini) { QDir().mkpath(ini.c_str()); },
                            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, TwoRunsAppendToOneTape) {
    for (int run = 0; run < 2; ++run) {
        load();
        window->Btn_Click(1);
        window->Btn_Click(15);
        unload();
    }
    QFile tape(folder.filePath("Varnek.log"));
    ASSERT_TRUE(tape.open(QIODevice::ReadOnly));
    EXPECT_EQ(tape.readAll(), "1\r\n+\r\n1\r\n+\r\n");
}

struct OddTape {
    const char* name;
    // Makes Varnek.log in the folder; the links point into elsewhere.
    void (*make)(const QString& folder, const QString& elsewhere);
    const char* why; // what the user is told
};
void PrintTo(const OddTape& row, std::ostream* out) {
    *out << row.name;
}

class OddTapeTest : public StartupTest, public testing::WithParamInterface<OddTape> {};

// Anything but a regular file, or our own link to one, is no tape: the
// start does not wait on it, the calculator works on without it and says so
// once, and nothing is written through the name or where it points.
TEST_P(OddTapeTest, IsATapeThatCannotBeOpenedAndIsReportedOnce) {
    QTemporaryDir elsewhere;
    writeFileIn(elsewhere.filePath("target"), "target\r\n");
    GetParam().make(folder.path(), elsewhere.path());
    if (IsSkipped() || HasFatalFailure())
        return;
    testing::internal::CaptureStderr();
    ::alarm(10); // a start that waits on the tape ends the test here
    load();
    ::alarm(0);
    window->Btn_Click(2);
    window->Btn_Click(15);
    window->Btn_Click(3);
    window->Btn_Click(11);
    EXPECT_EQ(window->engine().Aff(), u"5");
    unload();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Varnek.log"), said.rfind("Varnek.log")) << said;
    EXPECT_NE(said.find("impossible d'ouvrir la bande"), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().why), std::string::npos) << said;
    EXPECT_EQ(namesIn(folder.path()), "Varnek.ini Varnek.log");
    EXPECT_EQ(namesIn(elsewhere.path()), "target");
    EXPECT_EQ(bytesOf(elsewhere.filePath("target")), "target\r\n");
}

void linkTape(const QString& folder, const QString& target) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(folder + "/Varnek.log").constData()),
              0);
}

const char* const NotAFile = "ce n'est pas un fichier ordinaire";
const char* const RefusedLink = "lien refusé";

INSTANTIATE_TEST_SUITE_P(
    Tapes, OddTapeTest,
    testing::Values(
        OddTape{"Folder",
                [](const QString& folder, const QString&) { QDir(folder).mkdir("Varnek.log"); },
                NotAFile},
        OddTape{"Fifo",
                [](const QString& folder, const QString&) {
                    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/Varnek.log").constData(), 0600),
                              0);
                },
                NotAFile},
        OddTape{"LinkToADevice",
                [](const QString& folder, const QString&) { linkTape(folder, "/dev/null"); },
                NotAFile},
        OddTape{"DanglingLink",
                [](const QString& folder, const QString& elsewhere) {
                    linkTape(folder, elsewhere + "/missing.log");
                },
                RefusedLink},
        // Only root can give a link to another user.
        OddTape{"AnotherUsersLink",
                [](const QString& folder, const QString& elsewhere) {
                    if (::geteuid() != 0)
                        GTEST_SKIP() << "needs root to give a link to another user";
                    linkTape(folder, elsewhere + "/target");
                    ASSERT_EQ(::lchown(QFile::encodeName(folder + "/Varnek.log").constData(), 65534,
                                       65534),
                              0);
                },
                RefusedLink}),
    [](const auto& info) { return std::string(info.param.name); });

// Our own link to a file is followed: the tape is the file it leads to.
TEST_F(StartupTest, OurOwnLinkToAFileIsTheTape) {
    QTemporaryDir elsewhere;
    writeFileIn(elsewhere.filePath("tape.log"), "earlier\r\n");
    linkTape(folder.path(), elsewhere.filePath("tape.log"));
    load();
    window->Btn_Click(19);
    unload();
    EXPECT_EQ(bytesOf(elsewhere.filePath("tape.log")), "earlier\r\n0\r\n");
}

// A Varnek.ini link that leads nowhere is not followed: the defaults, no
// file made through it or in its place, and the user told once.
TEST_F(StartupTest, ASettingsLinkThatIsNotFollowedIsReportedOnce) {
    ASSERT_EQ(::symlink("nowhere.ini", ini().c_str()), 0);
    testing::internal::CaptureStderr();
    load();
    EXPECT_EQ(window->SonActif, -1);
    EXPECT_EQ(window->pos(), QPoint(364, 51));
    unload();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Varnek : le lien " + ini() + " n'est pas suivi"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("n'est pas suivi"), said.rfind("n'est pas suivi")) << said;
    EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(ini())), folder.filePath("nowhere.ini"));
    EXPECT_FALSE(QFile::exists(folder.filePath("nowhere.ini")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              QStringList({"Varnek.ini", "Varnek.log"}));
}

// Without a known folder there is no tape and no settings file: the window
// is centred with the sound on, nothing is written in the working folder,
// and the user is told once.
TEST_F(StartupTest, WithoutAProgramFolderNothingIsReadOrWritten) {
    writeIni("[Calculatrice]\nSon=Non\n");
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    testing::internal::CaptureStderr();
    window = std::make_unique<Varnek>(std::nullopt);
    EXPECT_EQ(window->SonActif, -1);
    EXPECT_EQ(window->pos(), QPoint(364, 51));
    window->Btn_Click(2);
    unload();
    const std::string said = testing::internal::GetCapturedStderr();
    QDir::setCurrent(workingFolder);
    EXPECT_EQ(said.find("dossier du programme introuvable"),
              said.rfind("dossier du programme introuvable"));
    EXPECT_NE(said.find("dossier du programme introuvable"), std::string::npos) << said;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"Varnek.ini"}));
    EXPECT_EQ(iniText(), "[Calculatrice]\nSon=Non\n");
}

TEST_F(StartupTest, AReadOnlyTapeIsReportedOnce) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    QFile(folder.filePath("Varnek.log")).open(QIODevice::WriteOnly);
    QFile::setPermissions(folder.filePath("Varnek.log"), QFile::ReadOwner);
    testing::internal::CaptureStderr();
    load();
    window->Btn_Click(2);
    unload();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Varnek.log"), std::string::npos);
    EXPECT_EQ(QFile(folder.filePath("Varnek.log")).size(), 0);
}

// Every normal end runs Form_Unload once: a later end rewrites nothing.
struct Ending {
    const char* name;
    void (*end)(Varnek& window);
};
void PrintTo(const Ending& row, std::ostream* out) {
    *out << row.name;
}

void processEventsUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void restoreTerminationSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}

// The signals, raised one right after the other.
void endBySignals(Varnek& window, std::initializer_list<int> sent) {
    varnek::closeOnTerminationSignals(window);
    for (int signal : sent)
        std::raise(signal);
    processEventsUntil([&] { return !window.isVisible(); });
    restoreTerminationSignals();
}

class EndingTest : public StartupTest, public testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, UnloadsOnce) {
    load();
    window->show();
    window->Btn_Click(7);
    GetParam().end(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(entry("Calculatrice", "Son"), "Oui");
    writeIni("[Position]\ntop=1\n");
    window->Btn_Click(15); // the tape is closed: nothing is printed
    window->close();
    unload();
    EXPECT_EQ(iniText(), "[Position]\ntop=1\n");
    QFile tape(folder.filePath("Varnek.log"));
    ASSERT_TRUE(tape.open(QIODevice::ReadOnly));
    EXPECT_EQ(tape.readAll(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndingTest,
    testing::Values(Ending{"CloseBox", [](Varnek& window) { window.close(); }},
                    Ending{"EndOfTheEventLoop",
                           [](Varnek& window) {
                               QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                               QCoreApplication::exec();
                               window.hide(); // the loop's end hides nothing itself
                           }},
                    Ending{"Sigterm", [](Varnek& window) { endBySignals(window, {SIGTERM}); }},
                    Ending{"Sigint", [](Varnek& window) { endBySignals(window, {SIGINT}); }},
                    Ending{"Sighup", [](Varnek& window) { endBySignals(window, {SIGHUP}); }},
                    Ending{"SighupRightAfterSigterm",
                           [](Varnek& window) {
                               endBySignals(window, {SIGTERM, SIGHUP});
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// Started with hang-ups ignored (nohup), the program keeps ignoring them.
TEST_F(StartupTest, AnIgnoredHangUpStaysIgnored) {
    load();
    window->show();
    std::signal(SIGHUP, SIG_IGN);
    varnek::closeOnTerminationSignals(*window);
    std::raise(SIGHUP);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(entry("Calculatrice", "Son"), "");
    restoreTerminationSignals();
}

// exit() with the window still loaded, as Qt ends the program when the
// display connection breaks, unloads it first; it unloads nothing twice and
// finds no window that is gone. Each case runs in a child process of its
// own, which exits with code 1.
struct ExitCase {
    const char* name;
    void (*beforeExit)(std::unique_ptr<Varnek>& window);
    const char* sonAfterExit; // "" when the exit wrote nothing
};
void PrintTo(const ExitCase& row, std::ostream* out) {
    *out << row.name;
}

class ExitTest : public StartupTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, UnloadsTheWindowOnce) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        load();
        window->SonActif = 0;
        varnek::unloadAtExit(*window);
        GetParam().beforeExit(window);
        std::remove(ini().c_str());
        std::exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "child status " << status;
    EXPECT_EQ(entry("Calculatrice", "Son"), GetParam().sonAfterExit);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ExitTest,
    testing::Values(
        ExitCase{"WindowLoaded", [](std::unique_ptr<Varnek>&) {}, "Non"},
        ExitCase{"WindowUnloaded", [](std::unique_ptr<Varnek>& window) { window->close(); }, ""},
        ExitCase{"WindowGone", [](std::unique_ptr<Varnek>& window) { window.reset(); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) {
    // A French user on a 1024 x 768 screen.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    char screens[] = "/tmp/varnek-screen-XXXXXX";
    const int config = ::mkstemp(screens);
    const std::string json =
        R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768,)"
        R"( "logicalDpi": 96}], "windowFrameMargins": false})";
    if (config < 0 || ::write(config, json.data(), json.size()) != ssize_t(json.size()))
        return 2;
    ::close(config);
    const std::string platform = std::string("offscreen:configfile=") + screens;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication application(argc, argv);
    ::unlink(screens);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
