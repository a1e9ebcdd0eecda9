#pragma once

// The version a program file carries in its version resource: the companion shows and compares
// its own, the updater refuses a release older than the installed companion.

#include <string>

// The "FILEVERSION" string of a file's version resource, from the table of its first
// translation; empty when any step fails.
std::wstring ReadFileVersionText(const std::wstring& path);
