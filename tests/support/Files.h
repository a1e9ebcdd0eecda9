#pragma once

#include <array>
#include <functional>
#include <string>

// Small file helpers for tests: whole files as bytes.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Sets a file's last-write time to the given UTC date and time (never the clock).
bool SetLastWriteTime(const std::wstring& path, int year, int month, int day, int hour, int minute,
                      int second = 0);
// The folder of the running test program, without a trailing backslash.
std::wstring TestProgramFolder();

// The bytes of a 24-bit, bottom-up BMP file whose pixel (x, y) has the colour {red, green, blue}
// that `colour` gives (y counts from the bottom row, as the file stores it).
using PixelColour = std::array<unsigned char, 3>;
std::string BitmapFile(int width, int height,
                       const std::function<PixelColour(int x, int y)>& colour);

// The bytes of an uncompressed, little-endian RGB TIFF file of one colour: a picture the system's
// decoders read, in a format our windows do not show.
std::string TiffFile(int width, int height, PixelColour colour);
