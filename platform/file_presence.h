// Whether a name is free in the file system: no file, directory, link or
// other entry of that name exists.
#pragma once

#include <string>

// True only when the system says that nothing of that name exists (lstat
// fails with ENOENT). Any other answer, a failure such as a denied search
// permission included, counts as taken: the name may be a file.
bool IsNameFree(const std::string& name);
