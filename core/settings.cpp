#include "core/settings.h"

#include "core/beside_file.h"
#include "core/number_text.h"
#include "core/profile.h"
#include "core/utf8.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

namespace varnek {
namespace {

const char* const kSectionSound = "Calculatrice";
const char* const kKeySound = "Son";
const char* const kSectionPosition = "Position";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// A number is: blanks, an optional sign, digits with at most one regional
// separator among or after them (at least one digit), an optional exponent
// (e or E, optional sign, digits), blanks. Returned in the form from_chars
// reads ('.' as the separator), or empty when the text is no number.
std::string numberInPlainForm(std::string_view text, const std::string& separator) {
    text = trimBlanks(text);
    std::string plain;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-')
            plain += '-';
        ++at;
    }
    std::size_t end = skipDigits(text, at);
    std::size_t digits = end - at;
    plain.append(text.substr(at, end - at));
    at = end;
    if (text.substr(at, separator.size()) == separator) {
        at += separator.size();
        end = skipDigits(text, at);
        digits += end - at;
        plain += '.';
        plain.append(text.substr(at, end - at));
        at = end;
    }
    if (digits == 0)
        return {};
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        end = skipDigits(text, exponent);
        if (end == exponent)
            return {};
        plain += 'e';
        plain.append(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return at == text.size() ? plain : std::string();
}

} // namespace

std::int16_t sonActifFromText(const std::string& text) {
    const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
    std::string first = text.substr(start, 3);
    std::transform(first.begin(), first.end(), first.begin(), asciiUpper);
    return first == "NON" ? 0 : -1;
}

std::optional<float> coordinateFromText(const std::string& text, char16_t sepDecimal) {
    const std::string plain = numberInPlainForm(text, toUtf8(std::u16string_view(&sepDecimal, 1)));
    if (plain.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value) ||
        std::fabs(value) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(value);
}

std::string positionText(std::int16_t position) {
    return toUtf8(int16ToText(position));
}

float clampToPositionRange(float twips) {
    if (std::isnan(twips))
        return 0;
    return std::clamp(twips, static_cast<float>(INT16_MIN), static_cast<float>(INT16_MAX));
}

std::int16_t positionFromTwips(float twips) {
    // The default rounding mode takes a half to the even neighbour.
    return static_cast<std::int16_t>(std::nearbyint(clampToPositionRange(twips)));
}

std::int16_t readSonActif(const std::string& iniPath) {
    return sonActifFromText(readProfileString(iniPath, kSectionSound, kKeySound));
}

std::optional<float> readStoredCoordinate(const std::string& iniPath, const std::string& key,
                                          char16_t sepDecimal) {
    return coordinateFromText(readProfileString(iniPath, kSectionPosition, key), sepDecimal);
}

void writeSettings(const std::string& iniPath, std::int16_t sonActif, std::int16_t posHaut,
                   std::int16_t posGauche) {
    writeProfileStrings(iniPath, {{kSectionSound, kKeySound, sonActif != 0 ? "Oui" : "Non"},
                                  {kSectionPosition, "top", positionText(posHaut)},
                                  {kSectionPosition, "left", positionText(posGauche)}});
}

std::string settingsFileNotice(const std::string& iniPath) {
    if (checkBesideFile(iniPath).kind != BesideFileKind::RefusedLink)
        return {};
    return "Varnek : le lien " + iniPath +
           " n'est pas suivi (il n'est pas à vous ou ne mène à aucun fichier) ; la calculatrice "
           "continue sans lire ni enregistrer ses réglages.\n";
}

} // namespace varnek
