#include "core/ini_text.h"
#include "core/profile.h"
#include "core/text_encoding.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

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

// A text in UTF-16 behind its byte-order mark, as some editors save it.
std::string utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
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
    EXPECT_EQ(readFile(ini), "[Position]\ntop=7\nleft=3\n[Calculatrice]\nSon=Non\n");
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
    std::string expected = user;
    expected.replace(expected.find("Son=Oui"), 7, "Son=Non");
    EXPECT_EQ(readFile(ini), expected + "[Position]\ntop=1\nleft=2\n");
    EXPECT_EQ(readProfileString(ini, "Calculatrice", "Son"), "Non");
    EXPECT_EQ(readProfileString(ini, "Mine", "colour"), "blue");
    EXPECT_EQ(readProfileString(ini, "Calculatrice", "path"), "a");
}

std::string binaryGarbage() {
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes + "\n";
}

std::string tenMegabytes() {
    std::string text = "[Big]\n";
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i)
        text += "entry" + std::to_string(i) + "=some text that fills the line\n";
    return text + "[Position]\ntop=42\n";
}

std::string longLines() {
    return std::string(100000, 'x') + "\n[Position]\nnote=" + std::string(100000, 'y') +
           "\ntop=42\n";
}

struct UserFile {
    const char* name;
    std::string before;
    const char* top;   // what "top" reads
    std::string after; // the file once "left" is set to 5
};
void PrintTo(const UserFile& file, std::ostream* out) {
    *out << file.name;
}

class UserFileTest : public ProfileTest, public ::testing::WithParamInterface<UserFile> {};

// Each file reads by the rules and takes a write that adds the one entry
// and keeps every byte it held.
TEST_P(UserFileTest, KeepsEveryByteAroundANewEntry) {
    writeFile(ini, GetParam().before);
    EXPECT_EQ(top(), GetParam().top);
    writeProfileString(ini, "Position", "left", "5");
    EXPECT_EQ(readProfileString(ini, "Position", "left"), "5");
    EXPECT_EQ(top(), GetParam().top);
    EXPECT_TRUE(readFile(ini) == GetParam().after) << ::testing::PrintToString(readFile(ini));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserFileTest,
    ::testing::Values(
        UserFile{"Empty", "", "", "[Position]\nleft=5\n"},
        UserFile{"BinaryGarbage", binaryGarbage(), "", binaryGarbage() + "[Position]\nleft=5\n"},
        UserFile{"TenMegabytes", tenMegabytes(), "42", tenMegabytes() + "left=5\n"},
        UserFile{"LinesOf100000Characters", longLines(), "42", longLines() + "left=5\n"},
        UserFile{"NoFinalLineEnd", "[Position]\ntop=42", "42", "[Position]\ntop=42\nleft=5\n"},
        UserFile{"CrLf", "[Position]\r\ntop=42\r\n", "42", "[Position]\r\ntop=42\r\nleft=5\r\n"},
        UserFile{"LoneCr", "[Position]\rtop=42\r", "42", "[Position]\rtop=42\rleft=5\r"},
        UserFile{"MixedLineEnds", "[Calculatrice]\nSon=Oui\r\n[Position]\r\ntop=42\n[Mine]\r\n",
                 "42", "[Calculatrice]\nSon=Oui\r\n[Position]\r\ntop=42\nleft=5\n[Mine]\r\n"},
        UserFile{"NewSectionEndsAsTheLastLine", "[Mine]\nx=1\r\n", "",
                 "[Mine]\nx=1\r\n[Position]\r\nleft=5\r\n"},
        UserFile{"NewSectionAfterNoLineEnd", "[Mine]\r\nx=1", "",
                 "[Mine]\r\nx=1\r\n[Position]\r\nleft=5\r\n"},
        UserFile{"BlanksAndCaseOfOtherEntries",
                 "[Mine]\n  Colour =  blue  \n[POSITION]\n\tTop\t=\t42\t\n", "42",
                 "[Mine]\n  Colour =  blue  \n[POSITION]\n\tTop\t=\t42\t\nleft=5\n"},
        UserFile{"LinesThatAreNoEntries", "[Position]\nno entry\ntop=42\n  = no key\n[broken\n=\n",
                 "42", "[Position]\nno entry\ntop=42\nleft=5\n  = no key\n[broken\n=\n"},
        UserFile{"CommentsAnywhere", "; head\n[Position] ; mine\n; before\ntop=42\n# after\n; end",
                 "42", "; head\n[Position] ; mine\n; before\ntop=42\nleft=5\n# after\n; end"},
        UserFile{"BytesAfterANul", std::string("[Position]\ntop=42\n\0junk\n[Mine]\nx=1\0y\n", 32),
                 "42", std::string("[Position]\ntop=42\nleft=5\n\0junk\n[Mine]\nx=1\0y\n", 39)},
        UserFile{"DuplicatedSection", "[Position]\ntop=42\n[x]\n[Position]\ntop=9\n", "42",
                 "[Position]\ntop=42\nleft=5\n[x]\n[Position]\ntop=9\n"},
        UserFile{"DuplicatedKey", "[Position]\ntop=42\ntop=9\n", "42",
                 "[Position]\ntop=42\ntop=9\nleft=5\n"},
        UserFile{"Utf8ByteOrderMark", "\xEF\xBB\xBF[Position]\ntop=42\n", "42",
                 "\xEF\xBB\xBF[Position]\ntop=42\nleft=5\n"},
        UserFile{
            "Utf16LittleEndian",
            utf16(u"; \u00e9t\u00e9 \U0001F600 \xD800 lone\r\n[Position]\r\ntop=42\r\n", false),
            "42",
            utf16(u"; \u00e9t\u00e9 \U0001F600 \xD800 lone\r\n[Position]\r\ntop=42\r\nleft=5\r\n",
                  false)},
        UserFile{"Utf16BigEndian",
                 utf16(u"[Mine]\nnom=\u00e9\n[position]\ntop=\u00e9\U0001F600\n", true),
                 "\xC3\xA9\xF0\x9F\x98\x80",
                 utf16(u"[Mine]\nnom=\u00e9\n[position]\ntop=\u00e9\U0001F600\nleft=5\n", true)},
        UserFile{"Utf16OfOddLength", utf16(u"[Position]\ntop=42\n", false) + "A", "42",
                 utf16(u"[Position]\ntop=42\nleft=5\n", false) + "A"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OwnEntry {
    const char* name;
    std::string before;
    std::string after; // the file once "top" is set to 1
};
void PrintTo(const OwnEntry& entry, std::ostream* out) {
    *out << entry.name;
}

class OwnEntryTest : public ProfileTest, public ::testing::WithParamInterface<OwnEntry> {};

// Only the value of the entry that reads changes; the rest of its line, its
// other copies and the same key elsewhere stay.
TEST_P(OwnEntryTest, OnlyTheValueThatReadsChanges) {
    writeFile(ini, GetParam().before);
    writeProfileString(ini, "Position", "top", "1");
    EXPECT_EQ(top(), "1");
    EXPECT_TRUE(readFile(ini) == GetParam().after) << ::testing::PrintToString(readFile(ini));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OwnEntryTest,
    ::testing::Values(
        OwnEntry{"Plain", "[Position]\ntop=42\n", "[Position]\ntop=1\n"},
        OwnEntry{"BlanksAndCaseOfTheLine", "[position]\r\n  TOP  =  42  \r\n",
                 "[position]\r\n  TOP  =  1  \r\n"},
        OwnEntry{"EmptyValue", "[Position]\ntop=\n", "[Position]\ntop=1\n"},
        OwnEntry{"BlankValue", "[Position]\ntop =   \n", "[Position]\ntop =   1\n"},
        OwnEntry{"NoFinalLineEnd", "[Position]\ntop=42", "[Position]\ntop=1"},
        OwnEntry{"ValueBeforeANul", std::string("[Position]\ntop=42\0tail\n", 23),
                 std::string("[Position]\ntop=1\0tail\n", 22)},
        OwnEntry{"FirstOfTwo", "[Position]\ntop=42\ntop=9\n", "[Position]\ntop=1\ntop=9\n"},
        OwnEntry{"InTheSectionsSecondBlock", "[Position]\nleft=3\n[x]\n[Position]\ntop=9\n",
                 "[Position]\nleft=3\n[x]\n[Position]\ntop=1\n"},
        OwnEntry{"SameKeyInAnotherSection", "[Other]\ntop=42\n[Position]\n",
                 "[Other]\ntop=42\n[Position]\ntop=1\n"},
        OwnEntry{"SectionWithoutLineEnd", "[Position]", "[Position]\ntop=1\n"}),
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

// A save killed half-way leaves its temporary file beside the settings file;
// the next save removes those, and nothing else: regular files of the
// running user named Varnek.ini.tmp- and six letters or digits. A user's
// own Varnek.ini.backup is not one of them.
TEST_F(ProfileTest, TheNextSaveRemovesWhatKilledSavesLeft) {
    for (const char* name :
         {"Varnek.ini.tmp-AbC123", "Varnek.ini.tmp-x9Y8z7", "Varnek.ini.tmp-000000"})
        writeFile(folder.file(name), "[Posi");
    std::set<std::string> kept = {"Varnek.ini",
                                  "Varnek.ini.backup",
                                  "Varnek.ini.AbC123",
                                  "Varnek.ini.tmp-abc12",
                                  "Varnek.ini.tmp-abc1234",
                                  "Varnek.ini.tmp-ab-123",
                                  "Varnek.ini~",
                                  "Other.ini.tmp-AbC123",
                                  "varnek.ini.tmp-AbC123",
                                  "Varnek.log.tmp-AbC123",
                                  "Varnek.ini.tmp-Lnk123",
                                  "Varnek.ini.tmp-Dir123",
                                  "kept.txt"};
    for (const std::string& name : kept) {
        if (name != "Varnek.ini.tmp-Lnk123" && name != "Varnek.ini.tmp-Dir123")
            writeFile(folder.file(name), "mine");
    }
    fs::create_symlink("kept.txt", folder.file("Varnek.ini.tmp-Lnk123"));
    fs::create_directory(folder.file("Varnek.ini.tmp-Dir123"));
    if (::geteuid() == 0) {
        kept.insert("Varnek.ini.tmp-Nob123");
        writeFile(folder.file("Varnek.ini.tmp-Nob123"), "another user's");
        ASSERT_EQ(::chown(folder.file("Varnek.ini.tmp-Nob123").c_str(), 65534, 65534), 0);
    }
    writeProfileString(ini, "Position", "top", "1");
    std::string expected;
    for (const std::string& name : kept)
        expected += name + " ";
    EXPECT_EQ(listFolder(folder.path()), expected);
    EXPECT_EQ(top(), "1");
}

// Random texts made of what matters to the format.
std::string randomIniText(std::mt19937& random) {
    static const std::string_view pieces[] = {
        "[",   "]",   "=",    ";",        "#",    " ",        "\t",
        "\r",  "\n",  "\r\n", "\r\n",     "\n",   "Position", "position",
        "top", "TOP", "left", "\xC3\xA9", "\xFF", "x",        std::string_view("\0", 1)};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::string text;
    for (std::size_t n = std::uniform_int_distribution<std::size_t>(0, 40)(random); n > 0; --n)
        text += pieces[piece(random)];
    return text;
}

// Whatever the text, setting an entry makes it read back, changes bytes on
// one line only, and setting it again changes nothing.
TEST(IniText, SettingAnEntryChangesOneLineOfAnyText) {
    std::mt19937 random(2024);
    for (int i = 0; i < 20000; ++i) {
        const std::string before = randomIniText(random);
        std::string after = before;
        varnek::setIniValue(after, "Position", "top", "1");
        ASSERT_EQ(varnek::findIniValue(after, "Position", "top"), "1")
            << ::testing::PrintToString(before);
        ASSERT_EQ(varnek::findIniValue(after, "Position", "left"),
                  varnek::findIniValue(before, "Position", "left"))
            << ::testing::PrintToString(before);
        std::size_t same = 0;
        while (same < before.size() && same < after.size() && before[same] == after[same])
            ++same;
        std::size_t sameAtEnd = 0;
        while (sameAtEnd < before.size() - same && sameAtEnd < after.size() - same &&
               before[before.size() - 1 - sameAtEnd] == after[after.size() - 1 - sameAtEnd])
            ++sameAtEnd;
        const std::string removed = before.substr(same, before.size() - same - sameAtEnd);
        ASSERT_EQ(removed.find_first_of("\r\n"), std::string::npos)
            << ::testing::PrintToString(before) << " became " << ::testing::PrintToString(after);
        std::string again = after;
        varnek::setIniValue(again, "Position", "top", "1");
        ASSERT_EQ(again, after) << ::testing::PrintToString(before);
    }
}

// Any bytes, UTF-16 or not, lone surrogates and an odd last byte included,
// come back from the text they are read as.
TEST(FileText, AnyBytesComeBackAsTheyWere) {
    std::mt19937 random(99);
    const std::string_view marks[] = {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
    const char bytes[] = {'\0',   '\n',   '\r',   'a',    '\x80', '\xBF', '\xC3', '\xD8',
                          '\xDB', '\xDC', '\xDF', '\xED', '\xF0', '\xFF', '\xFE'};
    std::uniform_int_distribution<std::size_t> mark(0, std::size(marks) - 1);
    std::uniform_int_distribution<std::size_t> byte(0, std::size(bytes) - 1);
    std::uniform_int_distribution<std::size_t> length(0, 33);
    for (int i = 0; i < 20000; ++i) {
        std::string file(marks[mark(random)]);
        for (std::size_t n = length(random); n > 0; --n)
            file += bytes[byte(random)];
        ASSERT_TRUE(varnek::encodeFileText(varnek::decodeFileText(file)) == file)
            << ::testing::PrintToString(file);
    }
}

} // namespace
