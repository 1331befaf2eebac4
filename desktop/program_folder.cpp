#include "desktop/program_folder.h"

#include <climits>
#include <unistd.h>

namespace varnek {

std::optional<std::string> programFolder() {
    std::string file(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", file.data(), file.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= file.size())
        return std::nullopt;
    file.resize(static_cast<std::size_t>(length));
    return folderOf(file);
}

std::optional<std::string> folderOf(const std::string& programFile) {
    const std::size_t separator = programFile.rfind('/');
    if (programFile.empty() || programFile.front() != '/' || separator == std::string::npos)
        return std::nullopt;
    // The root keeps its separator: "/varnek" lies in "/".
    return programFile.substr(0, separator == 0 ? 1 : separator);
}

std::string besideProgram(const std::string& folder, const char* fileName) {
    return folder + '/' + fileName;
}

} // namespace varnek
