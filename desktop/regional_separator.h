#ifndef VARNEK_DESKTOP_REGIONAL_SEPARATOR_H
#define VARNEK_DESKTOP_REGIONAL_SEPARATOR_H

class QString;

namespace varnek {

// SepDecimal from a locale's decimal separator: its first character, or a
// blank when it is empty.
char16_t separatorFrom(const QString& decimalPoint);

// The user's decimal separator, as LC_ALL, LC_NUMERIC and LANG choose it.
char16_t readRegionalSeparator();

} // namespace varnek

#endif
