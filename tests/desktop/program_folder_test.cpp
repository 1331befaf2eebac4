// The program's folder comes from the program file's own path, as bytes.

#include "desktop/program_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <unistd.h>

namespace {

using varnek::besideProgram;
using varnek::folderOf;

TEST(ProgramFolder, FolderOfTheProgramFile) {
    const struct {
        const char* file;
        std::optional<std::string> folder;
    } cases[] = {
        {"/opt/varnek/varnek", "/opt/varnek"},
        {"/home/user/caf\xE9/varnek", "/home/user/caf\xE9"},
        {"/varnek", "/"},
        {"varnek", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderOf(c.file), c.folder) << c.file;
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    char file[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", file, sizeof file - 1), 0);
    const std::optional<std::string> folder = varnek::programFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(besideProgram(*folder, "program_folder_test"), file);
}

// The root's separator is not left out, so its files get a doubled one.
TEST(ProgramFolder, FilesBesideTheProgram) {
    EXPECT_EQ(besideProgram("/opt/varnek", "Varnek.ini"), "/opt/varnek/Varnek.ini");
    EXPECT_EQ(besideProgram("/", "Varnek.ini"), "//Varnek.ini");
}

} // namespace
