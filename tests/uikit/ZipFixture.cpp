/*
 * Writes the entries with minizip to a temporary file in the current folder, reads the bytes back
 * and removes the file; an archive that cannot be created gives an empty string.
 */
#include "ZipFixture.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

std::string MakeZip(const std::vector<ZipFixtureEntry>& entries)
{
    // minizip's writer wants a file; a temporary one is simplest and portable.
    char path[L_tmpnam + 16];
    std::snprintf(path, sizeof path, "uikit-fixture-%d.zip", std::rand());
    zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const ZipFixtureEntry& entry : entries) {
        zip_fileinfo info = {};
        zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            entry.stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file is a complete archive only after this.
    zipClose(zip, nullptr);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Windows does not remove a file that is still open here.
    file.close();
    std::remove(path);
    return bytes;
}
