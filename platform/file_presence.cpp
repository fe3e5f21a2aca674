/*
 * Tests the name itself: lstat finds even a dangling symbolic link.
 */
#include "platform/file_presence.h"

#include <sys/stat.h>
#include <cerrno>

bool IsNameFree(const std::string& name) {
    struct stat info;
    return ::lstat(name.c_str(), &info) != 0 && errno == ENOENT;
}
