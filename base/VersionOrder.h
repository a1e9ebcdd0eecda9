#pragma once

// The order of version texts, as both programs compare them: the companion against the published
// version, the updater a release against the installed companion. Platform-free.

#include <string>

// 1 when `server` is newer than `local`, -1 when older, 0 when equal. Each text is taken apart
// at its dots, three times: the part before the first dot (or the whole text) counts by its
// decimal prefix (none gives 0) and the text continues after that dot (a text without a dot
// stays whole, so a shorter version repeats its last part). What is left after three equal parts
// decides in the same way.
int CompareVersions(const std::string& server, const std::string& local);
