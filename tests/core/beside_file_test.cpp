// What a name beside the program turns out to be, looked at without opening
// it: only regular files and our own links to existing files are used.

#include "core/beside_file.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using varnek::BesideFileKind;
using varnek::checkBesideFile;
using varnek::test::TempFolder;
using varnek::test::writeFile;

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? resolved : "";
}

TEST(BesideFile, KindsOfFiles) {
    TempFolder folder;
    writeFile(folder.file("regular"), "x");
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("regular", folder.file("to-regular").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", folder.file("to-device").c_str()), 0);
    ASSERT_EQ(::symlink("fifo", folder.file("to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", folder.file("dangling").c_str()), 0);

    const struct {
        const char* name;
        BesideFileKind kind;
        std::string path;
    } cases[] = {
        {"missing", BesideFileKind::Missing, folder.file("missing")},
        {"regular", BesideFileKind::Regular, folder.file("regular")},
        {"fifo", BesideFileKind::NotRegular, folder.file("fifo")},
        {"folder", BesideFileKind::NotRegular, folder.file("folder")},
        {"to-regular", BesideFileKind::Regular, realPath(folder.file("regular"))},
        {"to-device", BesideFileKind::NotRegular, "/dev/null"},
        {"to-fifo", BesideFileKind::NotRegular, realPath(folder.file("fifo"))},
        {"dangling", BesideFileKind::RefusedLink, folder.file("dangling")},
    };
    for (const auto& c : cases) {
        const auto found = checkBesideFile(folder.file(c.name));
        EXPECT_EQ(found.kind, c.kind) << c.name;
        EXPECT_EQ(found.path, c.path) << c.name;
    }
}

// A link that somebody else put there is never followed, even to a file
// that exists. Only root can make such a link for the test.
TEST(BesideFile, AnotherUsersLinkIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    TempFolder folder;
    writeFile(folder.file("regular"), "x");
    ASSERT_EQ(::symlink("regular", folder.file("link").c_str()), 0);
    ASSERT_EQ(::lchown(folder.file("link").c_str(), 65534, 65534), 0);
    EXPECT_EQ(checkBesideFile(folder.file("link")).kind, BesideFileKind::RefusedLink);
}

} // namespace
