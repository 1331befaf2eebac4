#ifndef VARNEK_CORE_SETTINGS_H
#define VARNEK_CORE_SETTINGS_H

#include <cstdint>
#include <optional>
#include <string>

namespace varnek {

// Varnek.ini beside the program: the click sound flag in [Calculatrice] Son,
// the window's last top and left (twips) in [Position] top and left.
// Read once at start-up, written once at the end.

// SonActif from the text of "Son": 0 (sound off) when, leading blanks
// removed, it begins with NON in any case; -1 (sound on) otherwise.
std::int16_t sonActifFromText(const std::string& text);

// A stored coordinate: the text when it is a number written with the
// regional separator sepDecimal, as a single-precision number of twips;
// nothing when it is no number or no single-precision number holds it.
std::optional<float> coordinateFromText(const std::string& text, char16_t sepDecimal);

// The decimal text of a position: "-150", "0", "32767".
std::string positionText(std::int16_t position);

// A window coordinate in twips as PosHaut and PosGauche hold it: the nearest
// integer, a half going to the even one, held to -32768..32767.
std::int16_t positionFromTwips(float twips);

// A coordinate held to the range that PosHaut and PosGauche can record, so
// that the window is never placed where no position can describe it.
float clampToPositionRange(float twips);

// The reads and the write of Form_Load and Form_Unload.
std::int16_t readSonActif(const std::string& iniPath);
std::optional<float> readStoredCoordinate(const std::string& iniPath, const std::string& key,
                                          char16_t sepDecimal);
// The three entries go to the file in one replace: "Son", "top", "left".
void writeSettings(const std::string& iniPath, std::int16_t sonActif, std::int16_t posHaut,
                   std::int16_t posGauche);

// What Form_Load tells the user, once, on standard error: that Varnek.ini is
// a link the program won't follow (another user's, or one that leads
// nowhere), so the settings are neither read from it nor saved through it.
// Empty when there is nothing to tell.
std::string settingsFileNotice(const std::string& iniPath);

} // namespace varnek

#endif
