#include "core/tape_log.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnek {

void PrintTo(TapeOpening opening, std::ostream* out) {
    const char* names[] = {"Opened", "Failed", "NotRegular", "RefusedLink"};
    *out << names[static_cast<int>(opening)];
}

namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// The exit code of action run in a child process, or -1 when the child did
// not end by itself within a few seconds: an open that waits forever ends
// the child, not the test.
int exitCodeInChild(const std::function<int()>& action) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(5);
        ::_exit(action());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TapeFile : public testing::Test {
protected:
    std::string path() const { return folder_.file("Varnek.log"); }
    std::string bytes() const { return readFile(path()); }

    TempFolder folder_;
};

TEST_F(TapeFile, LineIsTheTextThenCrLfAndReachesTheFileAtOnce) {
    TapeLog tape;
    ASSERT_EQ(tape.open(path()), TapeOpening::Opened);
    EXPECT_TRUE(tape.print(u"12"));
    EXPECT_EQ(bytes(), "\x31\x32\r\n"); // while the log is still open
    EXPECT_TRUE(tape.print(u""));
    EXPECT_EQ(bytes(), "12\r\n\r\n");
}

TEST_F(TapeFile, AppendsAcrossOpens) {
    writeFile(path(), "earlier\r\n");
    TapeLog tape;
    ASSERT_EQ(tape.open(path()), TapeOpening::Opened);
    tape.print(u"1");
    tape.close();
    ASSERT_EQ(tape.open(path()), TapeOpening::Opened);
    tape.print(u"2");
    tape.close();
    EXPECT_EQ(bytes(), "earlier\r\n1\r\n2\r\n");
}

TEST_F(TapeFile, WritesUtf8) {
    TapeLog tape;
    ASSERT_EQ(tape.open(path()), TapeOpening::Opened);
    tape.print(u"1\u066B5");               // Arabic decimal separator
    tape.print(u"\U0001F600");             // a surrogate pair
    tape.print(std::u16string(1, 0xD800)); // a lone surrogate
    EXPECT_EQ(bytes(), "1\xD9\xAB"
                       "5\r\n\xF0\x9F\x98\x80\r\n\xEF\xBF\xBD\r\n");
}

TEST_F(TapeFile, PrintFailsWhenClosedOrUnopenable) {
    TapeLog tape;
    EXPECT_FALSE(tape.print(u"never opened"));
    ASSERT_EQ(tape.open(path()), TapeOpening::Opened);
    tape.close();
    EXPECT_FALSE(tape.isOpen());
    EXPECT_FALSE(tape.print(u"after close"));
    EXPECT_EQ(bytes(), "");

    ::chmod(folder_.path().c_str(), 0500);
    test::runAsOrdinaryUser(folder_.path(), [this] {
        TapeLog readOnlyFolder;
        return readOnlyFolder.open(folder_.file("new.log")) == TapeOpening::Failed &&
               !readOnlyFolder.print(u"1");
    });
}

// Only a regular file, or our own link to one, is a tape. Anything else is
// opened by nobody: no open waits on a FIFO, nothing is written through the
// name and nothing is created where a link points.
TEST_F(TapeFile, OnlyARegularFileOrOurOwnLinkToOneIsATape) {
    const std::string elsewhere = folder_.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    writeFile(elsewhere + "/target", "target\r\n");
    ASSERT_EQ(::mkfifo(folder_.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder_.file("folder").c_str(), 0700), 0);
    writeFile(folder_.file("regular"), "regular\r\n");
    const struct Link {
        const char* name;
        const char* target;
    } links[] = {{"our-link", "elsewhere/target"},
                 {"to-fifo", "fifo"},
                 {"to-device", "/dev/null"},
                 {"dangling", "elsewhere/nothing"},
                 {"others-link", "elsewhere/target"}};
    for (const Link& link : links)
        ASSERT_EQ(::symlink(link.target, folder_.file(link.name).c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::lchown(folder_.file("others-link").c_str(), 65534, 65534), 0);
    }

    const struct {
        std::string path;
        TapeOpening opening;
    } cases[] = {
        {folder_.file("missing"), TapeOpening::Opened},
        {folder_.file("regular"), TapeOpening::Opened},
        {folder_.file("our-link"), TapeOpening::Opened},
        {folder_.file("fifo"), TapeOpening::NotRegular},
        {folder_.file("folder"), TapeOpening::NotRegular},
        {"/dev/full", TapeOpening::NotRegular},
        {folder_.file("to-fifo"), TapeOpening::NotRegular},
        {folder_.file("to-device"), TapeOpening::NotRegular},
        {folder_.file("dangling"), TapeOpening::RefusedLink},
        {folder_.file("others-link"), root ? TapeOpening::RefusedLink : TapeOpening::Opened},
    };
    for (const auto& c : cases) {
        const int code = exitCodeInChild([&c] {
            TapeLog tape;
            const TapeOpening opening = tape.open(c.path);
            tape.print(u"1");
            return static_cast<int>(opening);
        });
        if (code == -1)
            ADD_FAILURE() << c.path << " hung";
        else
            EXPECT_EQ(static_cast<TapeOpening>(code), c.opening) << c.path;
    }
    EXPECT_EQ(readFile(folder_.file("missing")), "1\r\n");
    EXPECT_EQ(readFile(folder_.file("regular")), "regular\r\n1\r\n");
    EXPECT_EQ(readFile(elsewhere + "/target"), root ? "target\r\n1\r\n" : "target\r\n1\r\n1\r\n");
    EXPECT_EQ(listFolder(elsewhere), "target ");
    EXPECT_EQ(listFolder(folder_.file("folder")), "");
}

// A line that does not fit (a full disk; here a file size limit) leaves no
// fragment: once there is room again, the next line starts where it would
// have started.
TEST_F(TapeFile, ALineThatDoesNotFitLeavesNothingAndTheNextStartsClean) {
    // From no room at all to one byte short of the line's eight.
    for (const int room : {0, 1, 7}) {
        writeFile(path(), "1\r\n");
        const int code = exitCodeInChild([this, room] {
            TapeLog tape;
            if (tape.open(path()) != TapeOpening::Opened)
                return 10;
            rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            const rlimit full = limit;
            limit.rlim_cur = static_cast<rlim_t>(3 + room);
            std::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 11;
            if (tape.print(u"123456"))
                return 12;
            if (::setrlimit(RLIMIT_FSIZE, &full) != 0)
                return 13;
            return tape.print(u"2") ? 0 : 14;
        });
        EXPECT_EQ(code, 0) << room << " bytes of room";
        EXPECT_EQ(bytes(), "1\r\n2\r\n") << room << " bytes of room";
    }
}

} // namespace
} // namespace varnek
