#include "core/settings.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace varnek;
using namespace varnek::test;

namespace {

TEST(SonActif, SoundIsOffOnlyForTextsBeginningWithNon) {
    struct Case {
        const char* text;
        std::int16_t sonActif;
    };
    const Case cases[] = {
        {"Non", 0},    {"NON", 0},        {"non", 0},    {"nOn", 0}, {"NONE", 0},
        {"   non", 0}, {"Nonchalant", 0}, {"Oui", -1},   {"", -1},   {"N", -1},
        {"no", -1},    {"   no", -1},     {"\tnon", -1}, // only blanks (code 32) are removed
        {"x non", -1}, {"0", -1},         {"NO N", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sonActifFromText(c.text), c.sonActif) << '"' << c.text << '"';
}

TEST(StoredCoordinate, NumbersWithTheRegionalSeparator) {
    struct Case {
        const char* text;
        char16_t separator;
        std::optional<float> twips;
    };
    const std::optional<float> none;
    const Case cases[] = {
        {"0", u',', 0.0f},
        {"-150", u',', -150.0f},
        {"+7", u',', 7.0f},
        {"  12 ", u',', 12.0f},
        {"1e3", u',', 1000.0f},
        {"2E-1", u',', 0.2f},
        {"1,5", u',', 1.5f},
        {",5", u',', 0.5f},
        {"5,", u',', 5.0f},
        {"1.5", u'.', 1.5f},
        {"1.5", u',', none}, // only the regional separator
        {"1,5", u'.', none},
        {"1\xD9\xAB"
         "5",
         u'\u066B', 1.5f}, // a separator outside ASCII
        {"99999999999", u',', 99999999999.0f},
        {"", u',', none},
        {"abc", u',', none},
        {"12abc", u',', none},
        {"-", u',', none},
        {",", u',', none},
        {"--1", u',', none},
        {"- 1", u',', none},
        {"1 000", u',', none},
        {"1,5,5", u',', none},
        {"1e", u',', none},
        {"e3", u',', none},
        {"0x10", u',', none},
        {"inf", u',', none},
        {"nan", u',', none},
        // Numbers that no single-precision number holds count as none.
        {"1e39", u',', none},
        {"-1e39", u',', none},
        {"1e400", u',', none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coordinateFromText(c.text, c.separator), c.twips)
            << '"' << c.text << "\" with separator " << static_cast<int>(c.separator);
}

TEST(Position, DecimalText) {
    EXPECT_EQ(positionText(-150), "-150");
    EXPECT_EQ(positionText(0), "0");
    EXPECT_EQ(positionText(32767), "32767");
    EXPECT_EQ(positionText(-32768), "-32768");
}

TEST(Position, NearestWithHalvesToEvenHeldToSixteenBits) {
    struct Case {
        float twips;
        std::int16_t position;
    };
    const Case cases[] = {
        {760.0f, 760},
        {2.4f, 2},
        {2.6f, 3},
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-3.5f, -4},
        {-0.4f, 0},
        {32767.4f, 32767},
        {32767.5f, 32767},
        {40000.0f, 32767},
        {1e11f, 32767},
        {-32768.5f, -32768},
        {-40000.0f, -32768},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionFromTwips(c.twips), c.position) << c.twips;
    EXPECT_EQ(clampToPositionRange(1e11f), 32767.0f);
    EXPECT_EQ(clampToPositionRange(-1e11f), -32768.0f);
    EXPECT_EQ(clampToPositionRange(-150.5f), -150.5f);
}

class SettingsFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    const std::string ini = folder.file("Varnek.ini");
};

TEST_F(SettingsFileTest, NoFileGivesSoundOnAndNoPosition) {
    EXPECT_EQ(readSonActif(ini), -1);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), std::nullopt);
    EXPECT_EQ(readStoredCoordinate(ini, "left", u','), std::nullopt);
}

TEST_F(SettingsFileTest, EachCoordinateIsDecidedByItself) {
    writeFile(ini, "[Calculatrice]\nSon=   non\n[Position]\ntop=abc\nleft=-150\n");
    EXPECT_EQ(readSonActif(ini), 0);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), std::nullopt);
    EXPECT_EQ(readStoredCoordinate(ini, "left", u','), -150.0f);
}

TEST_F(SettingsFileTest, WrittenSettingsAreReadBackAtTheNextStart) {
    writeFile(ini, "; mine\n[Calculatrice]\nSon=Oui\nOther=1\n");
    writeSettings(ini, 0, -150, 32767);
    EXPECT_EQ(readFile(ini),
              "; mine\n[Calculatrice]\nSon=Non\nOther=1\n[Position]\ntop=-150\nleft=32767\n");
    EXPECT_EQ(readSonActif(ini), 0);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), -150.0f);
    EXPECT_EQ(readStoredCoordinate(ini, "left", u','), 32767.0f);
    writeSettings(ini, -1, 0, 0);
    EXPECT_EQ(readSonActif(ini), -1);
    EXPECT_NE(readFile(ini).find("Son=Oui\n"), std::string::npos);
}

const std::string kStoredSettings = "[Calculatrice]\nSon=Non\n[Position]\ntop=42\nleft=7\n";

// What a folder holds, looked at without following links: each name with
// what it is, and a file's text or where a link leads.
std::string snapshot(const std::string& folder) {
    std::string seen;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        seen += entry.path().string().substr(folder.size()) + " ";
        if (entry.is_symlink())
            seen += "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            seen += "file " + readFile(entry.path());
        else
            seen += entry.is_directory() ? "folder" : "other";
        seen += "\n";
    }
    return seen;
}

struct OddName {
    const char* name;
    void (*make)(const TempFolder& folder, const std::string& ini);
    bool notice; // Form_Load tells the user about it
    bool needsRoot;
};
void PrintTo(const OddName& row, std::ostream* out) {
    *out << row.name;
}

class OddNameTest : public SettingsFileTest, public ::testing::WithParamInterface<OddName> {};

// A Varnek.ini that is no regular file of ours, nor our own link to one,
// reads as no file, and a save leaves it and all around it as they were.
TEST_P(OddNameTest, ReadsAsNoFileAndTakesNoSave) {
    if (GetParam().needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    writeFile(folder.file("real.ini"), kStoredSettings);
    GetParam().make(folder, ini);
    const std::string before = snapshot(folder.path());
    const std::string notice = settingsFileNotice(ini);
    if (GetParam().notice) {
        EXPECT_EQ(notice.rfind("Varnek : le lien " + ini + " n'est pas suivi", 0), 0u) << notice;
        EXPECT_EQ(notice.back(), '\n');
    } else {
        EXPECT_EQ(notice, "");
    }
    EXPECT_EQ(readSonActif(ini), -1);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), std::nullopt);
    writeSettings(ini, 0, 1, 2);
    EXPECT_EQ(snapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddNameTest,
    ::testing::Values(OddName{"DanglingLink",
                              [](const TempFolder&, const std::string& ini) {
                                  fs::create_symlink("nowhere.ini", ini);
                              },
                              true, false},
                      OddName{"DanglingLinkIntoAFolder",
                              [](const TempFolder& folder, const std::string& ini) {
                                  fs::create_directory(folder.file("sub"));
                                  fs::create_symlink(folder.file("sub/new.ini"), ini);
                              },
                              true, false},
                      OddName{"AnotherUsersLink",
                              [](const TempFolder&, const std::string& ini) {
                                  fs::create_symlink("real.ini", ini);
                                  ASSERT_EQ(::lchown(ini.c_str(), 65534, 65534), 0);
                              },
                              true, true},
                      OddName{"Fifo",
                              [](const TempFolder&, const std::string& ini) {
                                  ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
                              },
                              false, false},
                      OddName{"OwnLinkToAFifo",
                              [](const TempFolder& folder, const std::string& ini) {
                                  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
                                  fs::create_symlink("fifo", ini);
                              },
                              false, false},
                      OddName{"Folder",
                              [](const TempFolder&, const std::string& ini) {
                                  fs::create_directory(ini);
                                  writeFile(ini + "/real.ini", kStoredSettings);
                              },
                              false, false},
                      OddName{"OwnLinkToAFolder",
                              [](const TempFolder& folder, const std::string& ini) {
                                  fs::create_directory(folder.file("sub"));
                                  fs::create_symlink("sub", ini);
                              },
                              false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Our own link to a file is followed: the file it leads to is read and
// replaced, the link stays, and nothing is told.
TEST_F(SettingsFileTest, OwnLinkToAFileIsFollowed) {
    fs::create_directory(folder.file("elsewhere"));
    const std::string real = folder.file("elsewhere/real.ini");
    writeFile(real, kStoredSettings);
    fs::create_symlink("elsewhere/real.ini", ini);
    EXPECT_EQ(settingsFileNotice(ini), "");
    EXPECT_EQ(readSonActif(ini), 0);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), 42.0f);
    writeSettings(ini, -1, 1, 2);
    EXPECT_EQ(fs::read_symlink(ini), "elsewhere/real.ini");
    EXPECT_EQ(readFile(real), "[Calculatrice]\nSon=Oui\n[Position]\ntop=1\nleft=2\n");
    EXPECT_EQ(listFolder(folder.file("elsewhere")), "real.ini ");
}

// The three entries reach the file in one replace: one new file, one rename.
TEST_F(SettingsFileTest, TheThreeEntriesGoToTheFileInOneReplace) {
    writeFile(ini, "[Calculatrice]\nSon=Oui\n");
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, folder.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    writeSettings(ini, 0, -150, 32767);
    int created = 0;
    int renamed = 0;
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (ssize_t got; (got = ::read(events, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            created += (event->mask & IN_CREATE) != 0;
            renamed += (event->mask & IN_MOVED_TO) != 0 && std::string(event->name) == "Varnek.ini";
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(events);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(readFile(ini), "[Calculatrice]\nSon=Non\n[Position]\ntop=-150\nleft=32767\n");
}

// A save killed at any moment leaves the file as it was or as the save
// makes it, whole, and the next save removes what the killed one left.
TEST_F(SettingsFileTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    std::string userLines;
    while (userLines.size() < 64 * 1024)
        userLines += "; a note of the user's, kept by every save\n";
    writeFile(ini, userLines);
    writeSettings(ini, 0, 3, 4);
    const std::string after = readFile(ini);
    // Kills land anywhere in the first few saves of the child.
    const auto start = std::chrono::steady_clock::now();
    writeSettings(ini, -1, 1, 2);
    const auto oneSave = std::chrono::steady_clock::now() - start;
    const std::string before = readFile(ini);
    std::mt19937 random(7);
    std::uniform_int_distribution<long> moment(
        0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count());

    int cutShort = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                writeSettings(ini, 0, 3, 4);
                writeSettings(ini, -1, 1, 2);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        const std::string text = readFile(ini);
        ASSERT_TRUE(text == before || text == after) << "kill " << attempt << ", file ending:\n"
                                                     << text.substr(text.size() - 60);
        cutShort += listFolder(folder.path()) != "Varnek.ini ";
        writeSettings(ini, -1, 1, 2);
        ASSERT_EQ(listFolder(folder.path()), "Varnek.ini ") << "kill " << attempt;
    }
    EXPECT_GT(cutShort, 0) << "no kill landed in the middle of a save";
    std::printf("%d of 100 kills cut a save short\n", cutShort);
}

} // namespace
