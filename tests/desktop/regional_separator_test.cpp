#include "desktop/regional_separator.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using varnek::readRegionalSeparator;
using varnek::separatorFrom;

namespace {

TEST(RegionalSeparator, FirstCharacterOrABlank) {
    EXPECT_EQ(separatorFrom(QStringLiteral(",")), u',');
    EXPECT_EQ(separatorFrom(QStringLiteral(".")), u'.');
    EXPECT_EQ(separatorFrom(QString()), u' ');
    EXPECT_EQ(separatorFrom(QStringLiteral(" ,")), u' ') << "no blank is removed";
    EXPECT_EQ(separatorFrom(QString::fromUtf16(u"\u066B\u066C")), u'\u066B');
}

// The separator a fresh process reads under these environment variables. The
// system locale is read once per process, so each case runs in a child.
char16_t separatorUnder(const char* lcAll, const char* lcNumeric, const char* lang) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}}) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const char16_t separator = readRegionalSeparator();
        ::_exit(separator == u',' ? 1 : separator == u'.' ? 2 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return code == 1 ? u',' : code == 2 ? u'.' : u'?';
}

TEST(RegionalSeparator, FollowsTheUsersLocaleVariables) {
    EXPECT_EQ(separatorUnder("fr_FR.UTF-8", nullptr, nullptr), u',');
    EXPECT_EQ(separatorUnder("en_US.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"), u'.');
    EXPECT_EQ(separatorUnder(nullptr, "de_DE.UTF-8", "en_US.UTF-8"), u',');
    EXPECT_EQ(separatorUnder(nullptr, nullptr, "fr_FR.UTF-8"), u',');
    EXPECT_EQ(separatorUnder("C", nullptr, "fr_FR.UTF-8"), u'.');
}

} // namespace
