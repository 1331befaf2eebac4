#include "core/beside_file.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace varnek {
namespace {

BesideFileKind kindOf(const struct stat& info) {
    return S_ISREG(info.st_mode) ? BesideFileKind::Regular : BesideFileKind::NotRegular;
}

} // namespace

BesideFile checkBesideFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return {BesideFileKind::Missing, path};
    if (!S_ISLNK(info.st_mode))
        return {kindOf(info), path};
    if (info.st_uid != ::geteuid())
        return {BesideFileKind::RefusedLink, path};
    char target[PATH_MAX];
    struct stat targetInfo;
    if (!::realpath(path.c_str(), target) || ::stat(target, &targetInfo) != 0)
        return {BesideFileKind::RefusedLink, path};
    return {kindOf(targetInfo), target};
}

} // namespace varnek
