#include "core/settings.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_EQ(
        readFile(ini),
        "; mine\n\n\n[Calculatrice]\nSon=Non\nOther=1\n\n\n[Position]\ntop=-150\nleft=32767\n");
    EXPECT_EQ(readSonActif(ini), 0);
    EXPECT_EQ(readStoredCoordinate(ini, "top", u','), -150.0f);
    EXPECT_EQ(readStoredCoordinate(ini, "left", u','), 32767.0f);
    writeSettings(ini, -1, 0, 0);
    EXPECT_EQ(readSonActif(ini), -1);
    EXPECT_NE(readFile(ini).find("Son=Oui\n"), std::string::npos);
}

} // namespace
