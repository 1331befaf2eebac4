#include "core/profile.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using varnek::readProfileString;
using varnek::writeProfileString;
using namespace varnek::test;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    TempFolder folder;
    const std::string ini = folder.file("Varnek.ini");

    std::string top() const { return readProfileString(ini, "Position", "top"); }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Every line a reader of INI files understands: blank, comment, [section]
// or key=value.
bool wellFormed(const std::string& text) {
    std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // a byte-order mark is kept
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false; // the last line ends with a newline too
        const std::string line = text.substr(start, end - start);
        const bool ok = line.empty() || line[0] == ';' || line[0] == '#' ||
                        (line[0] == '[' && line.back() == ']') ||
                        line.find('=') != std::string::npos;
        if (!ok || line.find('\r') != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

TEST_F(ProfileTest, MissingFileSectionKeyOrValueReadsEmpty) {
    EXPECT_EQ(top(), "");
    writeFile(ini, "[Other]\ntop=1\n");
    EXPECT_EQ(top(), "") << "no section";
    writeFile(ini, "[Position]\nleft=1\n");
    EXPECT_EQ(top(), "") << "no key";
    writeFile(ini, "[Position]\ntop=\n");
    EXPECT_EQ(top(), "") << "empty value";
}

TEST_F(ProfileTest, WriteCreatesTheFileAndReadsBackInAnyCase) {
    writeProfileString(ini, "Position", "top", "-150");
    EXPECT_EQ(readFile(ini), "[Position]\ntop=-150\n");
    writeProfileString(ini, "Position", "left", "3");
    writeProfileString(ini, "Calculatrice", "Son", "Non");
    EXPECT_EQ(readProfileString(ini, "POSITION", "Top"), "-150");
    EXPECT_EQ(readProfileString(ini, "position", "LEFT"), "3");
    EXPECT_EQ(readProfileString(ini, "calculatrice", "son"), "Non");

    writeProfileString(ini, "position", "top", "7");
    EXPECT_EQ(count(readFile(ini), "=7"), 1u) << "rewritten in place, not added";
    EXPECT_EQ(readFile(ini), "[Position]\ntop=7\nleft=3\n\n\n[Calculatrice]\nSon=Non\n");
    EXPECT_EQ(listFolder(folder.path()), "Varnek.ini ") << "no temporary file left";
}

TEST_F(ProfileTest, BlanksAroundNamesAndValuesAreNotPartOfThem) {
    writeFile(ini, "[ Position ]\n  top  =   42  \n");
    EXPECT_EQ(top(), "42");
}

TEST_F(ProfileTest, LongValueReadsCutTo254Characters) {
    writeFile(ini, "[Position]\ntop=" + std::string(300, '7') + "\n");
    EXPECT_EQ(top(), std::string(254, '7'));
    // A two-byte character across the cut is dropped whole.
    writeFile(ini, "[Position]\ntop=" + std::string(253, 'a') + "\xC3\xA9z\n");
    EXPECT_EQ(top(), std::string(253, 'a'));
}

TEST_F(ProfileTest, UserCommentsAndEntriesSurviveWrites) {
    const std::string user = "; my calculator settings\n"
                             "\n"
                             "# about the sound\n"
                             "[Calculatrice]\n"
                             "Son=Oui\n"
                             "; keep this one\n"
                             "Volume=11\n"
                             "path=a\n"
                             "path=b\n"
                             "[Mine]\n"
                             "colour = blue\n"
                             "; the end\n"
                             "# really\n";
    writeFile(ini, user);
    writeProfileString(ini, "Calculatrice", "Son", "Non");
    writeProfileString(ini, "Position", "top", "1");
    writeProfileString(ini, "Position", "left", "2");
    const std::string after = readFile(ini);
    for (const char* line :
         {"; my calculator settings\n", "# about the sound\n", "; keep this one\nVolume=11\n",
          "path=a\npath=b\n", "[Mine]\ncolour=blue\n", "; the end\n# really\n"})
        EXPECT_EQ(count(after, line), 1u) << line << "in:\n" << after;
    EXPECT_EQ(readProfileString(ini, "Calculatrice", "Son"), "Non");
    EXPECT_EQ(readProfileString(ini, "Mine", "colour"), "blue");
    EXPECT_EQ(readProfileString(ini, "Position", "left"), "2");
    EXPECT_TRUE(wellFormed(after)) << after;
}

std::string binaryGarbage() {
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string tenMegabytes() {
    std::string text = "[Big]\n";
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i)
        text += "entry" + std::to_string(i) + "=some text that fills the line\n";
    return text + "[Position]\ntop=42\n";
}

struct BadFile {
    const char* name;
    std::string text;
    const char* top; // what "top" reads
};
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class BadFileTest : public ProfileTest, public ::testing::WithParamInterface<BadFile> {};

// Each file reads by the rules, takes a write, and is then a file that reads
// back what was written and still holds what it held.
TEST_P(BadFileTest, ReadsThenRewritesAValidFile) {
    writeFile(ini, GetParam().text);
    EXPECT_EQ(top(), GetParam().top);
    writeProfileString(ini, "Position", "left", "5");
    EXPECT_EQ(readProfileString(ini, "Position", "left"), "5");
    EXPECT_EQ(top(), GetParam().top);
    EXPECT_TRUE(wellFormed(readFile(ini)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadFile{"Empty", "", ""}, BadFile{"BinaryGarbage", binaryGarbage(), ""},
                      BadFile{"TenMegabytes", tenMegabytes(), "42"},
                      BadFile{"LinesOf100000Characters",
                              std::string(100000, 'x') +
                                  "\n[Position]\nnote=" + std::string(100000, 'y') + "\ntop=42\n",
                              "42"},
                      BadFile{"NoFinalNewline", "[Position]\ntop=42", "42"},
                      BadFile{"CrLf", "[Position]\r\ntop=42\r\nleft=1\r\n", "42"},
                      BadFile{"Lf", "[Position]\ntop=42\nleft=1\n", "42"},
                      BadFile{"DuplicatedSection", "[Position]\ntop=42\n[x]\n[Position]\ntop=9\n",
                              "42"},
                      BadFile{"DuplicatedKey", "[Position]\ntop=42\ntop=9\n", "42"},
                      BadFile{"ByteOrderMark", "\xEF\xBB\xBF[Position]\ntop=42\n", "42"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TenMegabyteFileIsReadAndRewrittenQuickly) {
#ifndef __OPTIMIZE__
    GTEST_SKIP() << "the time holds for optimised builds";
#endif
    writeFile(ini, tenMegabytes());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(top(), "42");
    writeProfileString(ini, "Position", "top", "1");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(ProfileTest, WriteKeepsTheFileModeAndFollowsALink) {
    const std::string real = folder.file("real.ini");
    writeFile(real, "[Position]\ntop=1\n");
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink(real, ini);
    writeProfileString(ini, "Position", "top", "2");
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(readProfileString(real, "Position", "top"), "2");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
}

TEST_F(ProfileTest, ADirectoryOfThatNameReadsEmptyAndIsLeftAlone) {
    fs::create_directory(ini);
    writeFile(ini + "/inside", "x");
    EXPECT_EQ(top(), "");
    writeProfileString(ini, "Position", "top", "2");
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_EQ(listFolder(ini), "inside ");
    EXPECT_EQ(listFolder(folder.path()), "Varnek.ini ");
}

// What the system refuses: the read gives what it can, the write is lost and
// leaves the file and the folder exactly as they were.
struct Refusal {
    const char* name;
    fs::perms fileMode;
    fs::perms folderMode;
    const char* top; // what "top" reads
};
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RefusedWriteTest : public ProfileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedWriteTest, LeavesTheOldFile) {
    const std::string before = "; note\n[Position]\ntop=42\n";
    writeFile(ini, before);
    fs::permissions(ini, GetParam().fileMode);
    runAsOrdinaryUser(folder.path(), [&] {
        fs::permissions(folder.path(), GetParam().folderMode);
        const bool readOk = top() == GetParam().top;
        writeProfileString(ini, "Position", "top", "1");
        fs::permissions(folder.path(), fs::perms(0700));
        return readOk;
    });
    fs::permissions(ini, fs::perms(0600));
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(listFolder(folder.path()), "Varnek.ini ");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedWriteTest,
    ::testing::Values(Refusal{"ReadOnlyFile", fs::perms(0444), fs::perms(0700), "42"},
                      Refusal{"ReadOnlyFolder", fs::perms(0644), fs::perms(0500), "42"},
                      Refusal{"Unreadable", fs::perms(0000), fs::perms(0700), ""},
                      Refusal{"WriteOnly", fs::perms(0200), fs::perms(0700), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ReadOnlyFolderTakesNoNewFile) {
    runAsOrdinaryUser(folder.path(), [&] {
        fs::permissions(folder.path(), fs::perms(0500));
        writeProfileString(ini, "Position", "top", "1");
        fs::permissions(folder.path(), fs::perms(0700));
        return true;
    });
    EXPECT_EQ(listFolder(folder.path()), "");
}

} // namespace
