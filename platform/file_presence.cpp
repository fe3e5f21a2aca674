#include "platform/file_presence.h"

#include <cerrno>
#include <sys/stat.h>

bool IsNameFree(const std::string& name) {
    struct stat info;
    return ::lstat(name.c_str(), &info) != 0 && errno == ENOENT;
}
