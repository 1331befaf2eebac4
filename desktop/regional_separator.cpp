#include "desktop/regional_separator.h"

#include <QLocale>
#include <QString>

namespace varnek {

char16_t separatorFrom(const QString& decimalPoint) {
    return decimalPoint.isEmpty() ? u' ' : decimalPoint.front().unicode();
}

char16_t readRegionalSeparator() {
    return separatorFrom(QLocale::system().decimalPoint());
}

} // namespace varnek
