#include "core/tape_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace varnek {
namespace {

class TapeFile : public testing::Test {
protected:
    TapeFile() {
        std::string name = testing::TempDir() + "varnek_tape_XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        path_ = name;
    }
    ~TapeFile() override { std::remove(path_.c_str()); }

    std::string bytes() const {
        std::ifstream file(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::string path_;
};

TEST_F(TapeFile, LineIsTheTextThenCrLfAndReachesTheFileAtOnce) {
    TapeLog tape;
    ASSERT_TRUE(tape.open(path_));
    EXPECT_TRUE(tape.print(u"12"));
    EXPECT_EQ(bytes(), "\x31\x32\r\n"); // while the log is still open
    EXPECT_TRUE(tape.print(u""));
    EXPECT_EQ(bytes(), "12\r\n\r\n");
}

TEST_F(TapeFile, AppendsAcrossOpens) {
    std::ofstream(path_, std::ios::binary) << "earlier\r\n";
    TapeLog tape;
    ASSERT_TRUE(tape.open(path_));
    tape.print(u"1");
    tape.close();
    ASSERT_TRUE(tape.open(path_));
    tape.print(u"2");
    tape.close();
    EXPECT_EQ(bytes(), "earlier\r\n1\r\n2\r\n");
}

TEST_F(TapeFile, WritesUtf8) {
    TapeLog tape;
    ASSERT_TRUE(tape.open(path_));
    tape.print(u"1\u066B5");               // Arabic decimal separator
    tape.print(u"\U0001F600");             // a surrogate pair
    tape.print(std::u16string(1, 0xD800)); // a lone surrogate
    EXPECT_EQ(bytes(), "1\xD9\xAB"
                       "5\r\n\xF0\x9F\x98\x80\r\n\xEF\xBF\xBD\r\n");
}

TEST_F(TapeFile, PrintFailsWhenClosedOrUnwritable) {
    TapeLog tape;
    EXPECT_FALSE(tape.print(u"never opened"));
    ASSERT_TRUE(tape.open(path_));
    tape.close();
    EXPECT_FALSE(tape.isOpen());
    EXPECT_FALSE(tape.print(u"after close"));
    EXPECT_EQ(bytes(), "");

    EXPECT_FALSE(tape.open(testing::TempDir())); // a folder
    EXPECT_FALSE(tape.print(u"1"));

    ASSERT_TRUE(tape.open("/dev/full"));
    EXPECT_FALSE(tape.print(u"1"));
    EXPECT_FALSE(tape.print(u"2"));
}

} // namespace
} // namespace varnek
