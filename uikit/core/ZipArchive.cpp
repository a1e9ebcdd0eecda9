/*
 * Serves files out of a zip archive kept in one byte string, which minizip reads through a set of
 * file callbacks. Open walks the archive's directory once and maps each normalised name to its
 * entry's position; Read looks the name up there, jumps to the position and unpacks the entry. All
 * of this sits in one State object that is installed only after the whole walk has succeeded, so a
 * failed Open leaves no archive open. Reads take turns, because they share the minizip handle and
 * its stream position.
 */
#include "ZipArchive.h"

#include <unzip.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

// minizip reads the archive through these callbacks from a byte string in memory.
struct MemoryStream {
    const std::string* bytes = nullptr;
    std::size_t position = 0;
};

// The stream passed as `opaque` becomes the handle that the other callbacks receive, so the file
// name plays no part.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int)
{
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf handle, void* buffer, uLong size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    // Cannot wrap, because SeekMemory keeps the position within the bytes. With 10 bytes and the
    // position at 8, a request for 4 copies 2 and returns 2.
    const std::size_t available = stream->bytes->size() - stream->position;
    const std::size_t count = size < available ? size : available;
    if (count > 0)
        std::memcpy(buffer, stream->bytes->data() + stream->position, count);
    stream->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK TellMemory(voidpf, voidpf handle)
{
    return static_cast<long>(static_cast<MemoryStream*>(handle)->position);
}

long ZCALLBACK SeekMemory(voidpf, voidpf handle, uLong offset, int origin)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    std::size_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->bytes->size();
        break;
    default:
        return -1;
    }
    // Compared by subtraction, since base + offset could wrap. With 100 bytes and a base of 40, an
    // offset of 60 lands on the end and passes, 61 fails. The offset is unsigned, so a seek from
    // the end succeeds only with 0.
    if (base > stream->bytes->size() || offset > stream->bytes->size() - base)
        return -1;
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf)
{
    return 0;
}

} // namespace

// `stream` points at `bytes` and minizip keeps the address of `stream`, so a State must stay where
// it was made. Moving a ZipArchive moves only the pointer to it.
struct ZipArchive::State {
    std::string bytes;
    MemoryStream stream;
    unzFile file = nullptr;
    std::map<std::string, unz_file_pos> entries; // normalised name -> position
    std::vector<std::string> names;
    mutable std::mutex lock; // one minizip handle: one reader at a time

    // Runs before the members are destroyed, so the bytes and the stream still exist while minizip
    // closes.
    ~State()
    {
        if (file)
            unzClose(file);
    }
};

// Defaulted here rather than in the header, because unique_ptr needs the complete State to delete
// it.
ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

std::string ZipArchive::NormalizeName(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        key.push_back(c);
    }
    // Repeats until no prefix is left, as removing one can uncover another: "\\.\\Img\\A.PNG" has
    // become "/./img/a.png" by now, then "./img/a.png", then "img/a.png". A leading "../" stays.
    for (;;) {
        if (key.compare(0, 2, "./") == 0)
            key.erase(0, 2);
        else if (!key.empty() && key[0] == '/')
            key.erase(0, 1);
        else
            break;
    }
    return key;
}

bool ZipArchive::Open(std::string bytes)
{
    m_state.reset();
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    state->stream.bytes = &state->bytes;

    zlib_filefunc_def functions = {};
    functions.zopen_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell_file = TellMemory;
    functions.zseek_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    functions.opaque = &state->stream;

    state->file = unzOpen2("memory", &functions);
    if (!state->file)
        return false;

    int status = unzGoToFirstFile(state->file);
    while (status == UNZ_OK) {
        if (state->names.size() >= kMaxEntries)
            return false;
        char name[1024];
        unz_file_info info = {};
        if (unzGetCurrentFileInfo(state->file, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return false;
        // minizip writes no terminator when the name fills the buffer, so the length comes from
        // the entry's header. A name of 1024 bytes or more keeps its first 1023.
        const std::size_t length =
            info.size_filename < sizeof name ? info.size_filename : sizeof name - 1;
        std::string stored(name, length);
        // A trailing separator marks a directory, which has no content to read.
        if (!stored.empty() && stored.back() != '/' && stored.back() != '\\') {
            unz_file_pos position = {};
            if (unzGetFilePos(state->file, &position) != UNZ_OK)
                return false;
            // The first of two entries with the same key wins, as a reader walking the archive
            // would find it.
            if (state->entries.emplace(NormalizeName(stored), position).second)
                state->names.push_back(stored);
        }
        status = unzGoToNextFile(state->file);
    }
    // Any other status means the walk broke off early, and the entries found so far are not kept.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return false;
    m_state = std::move(state);
    return true;
}

bool ZipArchive::IsOpen() const
{
    return m_state != nullptr;
}

bool ZipArchive::Contains(std::string_view name) const
{
    // Consults the directory only; Read can still fail for a name found here.
    return m_state && m_state->entries.count(NormalizeName(name)) > 0;
}

std::vector<std::string> ZipArchive::Names() const
{
    return m_state ? m_state->names : std::vector<std::string>{};
}

bool ZipArchive::Read(std::string_view name, std::string& content) const
{
    // Cleared first and filled only at the very end, so that no failure leaves partial data with
    // the caller.
    content.clear();
    if (!m_state)
        return false;
    auto found = m_state->entries.find(NormalizeName(name));
    if (found == m_state->entries.end())
        return false;

    // The lookup above needs no lock, as the map does not change once Open has installed the
    // state.
    std::lock_guard<std::mutex> guard(m_state->lock);
    unzFile file = m_state->file;
    // minizip takes a non-const pointer, hence a copy of the map's value.
    unz_file_pos position = found->second;
    if (unzGoToFilePos(file, &position) != UNZ_OK)
        return false;
    unz_file_info info = {};
    if (unzGetCurrentFileInfo(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Must come before the resize below, which allocates whatever size the header states.
    if (info.uncompressed_size > kMaxEntrySize)
        return false;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return false;
    if (unzOpenCurrentFile(file) != UNZ_OK)
        return false;

    std::string data;
    data.resize(info.uncompressed_size);
    std::size_t filled = 0;
    bool ok = true;
    // Asks for at most 1 MiB a call, so an entry of 2.5 MiB takes at least three. A result of 0
    // here means that the data ends before the declared size; an empty entry skips the loop.
    while (filled < data.size()) {
        const std::size_t want = data.size() - filled;
        const int got = unzReadCurrentFile(
            file, &data[filled], static_cast<unsigned>(want < (1u << 20) ? want : (1u << 20)));
        if (got <= 0) {
            ok = false;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Data beyond the declared size means the header lies: refuse rather than trust either.
    char extra = 0;
    if (ok && unzReadCurrentFile(file, &extra, 1) != 0)
        ok = false;
    // Closing checks the CRC once the whole entry has been read.
    if (unzCloseCurrentFile(file) != UNZ_OK)
        ok = false;
    if (!ok)
        return false;
    content = std::move(data);
    return true;
}
