#pragma once

// Builds small zip archives in memory for the archive tests (minizip's writer, so that the bytes
// are what a real zip tool makes).

#include <string>
#include <utility>
#include <vector>

struct ZipFixtureEntry {
    std::string name;
    std::string content;
    bool stored = false; // else deflated
};

std::string MakeZip(const std::vector<ZipFixtureEntry>& entries);
