#pragma once

// Entries of a zip archive held in memory, read through minizip. Names are matched without regard
// to ASCII case, with '\\' and '/' alike and without a leading "./" or "/", so that a skin file
// named in a layout as "Images\\Close.png" finds "images/close.png".

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZipArchive {
  public:
    // Entries larger than this are refused: a skin never needs them and a forged size could
    // otherwise make us allocate without bound.
    static constexpr std::size_t kMaxEntrySize = 64u << 20;
    static constexpr std::size_t kMaxEntries = 65536;

    ZipArchive();
    ~ZipArchive();
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Takes the archive's bytes. False when they are not a readable zip archive; the object is
    // then empty.
    bool Open(std::string bytes);
    bool IsOpen() const;

    // The entry's bytes; false when there is no such entry or it cannot be read intact (unknown
    // method, damaged data, CRC mismatch, too large).
    bool Read(std::string_view name, std::string& content) const;
    bool Contains(std::string_view name) const;
    // Stored names of the file entries, in archive order.
    std::vector<std::string> Names() const;

    // The lookup key of a name: lower-case ASCII, '/' separators, no leading "./" or "/".
    static std::string NormalizeName(std::string_view name);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};
