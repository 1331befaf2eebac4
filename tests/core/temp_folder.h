#ifndef VARNEK_TESTS_CORE_TEMP_FOLDER_H
#define VARNEK_TESTS_CORE_TEMP_FOLDER_H

#include <filesystem>
#include <functional>
#include <string>

namespace varnek::test {

// A fresh folder under the system's temporary folder, removed with all it
// holds (whatever the modes left on it) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// The names in a folder, sorted.
std::string listFolder(const std::string& path);

// Runs action with the rights of an ordinary user, so that file modes hold
// as they do for the people who run the program: as root, in a child process
// that has become nobody, after folder and what it holds were given to
// nobody; otherwise right here. The test fails when action returns false.
void runAsOrdinaryUser(const std::string& folder, const std::function<bool()>& action);

} // namespace varnek::test

#endif
