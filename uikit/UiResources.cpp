/*
 * Finds the bytes of a named resource, on disk or in a zip archive, and converts text between
 * UTF-16 and UTF-8. The settings sit in one process-wide state behind a mutex: the setters change
 * it and Load reads it. The archive is opened by the first Load that needs it and kept until a
 * setter changes the folder or the archive name. The mutex is not recursive, so a function that
 * takes it must not be called while it is held.
 */
#include "UiResources.h"

#include "WholeFile.h"
#include "ZipArchive.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct ResourceState {
    std::mutex lock;
    HINSTANCE instance = nullptr;
    std::wstring path;
    std::wstring zipName;
    // The archive, read once; reset when the path or the name changes.
    std::shared_ptr<const ZipArchive> archive;
};

ResourceState& State()
{
    // Built on first use, which C++ makes thread-safe, so it is ready even for calls from other
    // static initialisers.
    static ResourceState state;
    return state;
}

// Names are appended straight to the folder, so it needs the separator. An empty path stays empty,
// which Load takes as the module's folder.
std::wstring WithTrailingBackslash(std::wstring path)
{
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path;
}

// Skin archives are small, and pictures are read on the user-interface thread only once per
// window; larger files than this are not skin resources.
constexpr ULONGLONG kMaxResourceFile = 256u << 20;

} // namespace

namespace UiResources {

void SetInstance(HINSTANCE instance)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().instance = instance;
}

HINSTANCE Instance()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().instance ? State().instance : GetModuleHandleW(nullptr);
}

std::wstring InstancePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(Instance(), &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"";
        // A full buffer means the path was cut off, so only a length below its size proves it
        // whole; otherwise the buffer doubles, 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind(L'\\') + 1);
}

void SetResourcePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(State().lock);
    const std::wstring folder = WithTrailingBackslash(path);
    // Compared after the backslash is added, so setting the same folder with or without it keeps
    // the open archive.
    if (folder != State().path)
        State().archive.reset();
    State().path = folder;
}

std::wstring ResourcePath()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().path;
}

void SetResourceZip(const std::wstring& name)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (name != State().zipName)
        State().archive.reset();
    State().zipName = name;
}

std::wstring ResourceZip()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().zipName;
}

bool IsAbsolutePath(const std::wstring& name)
{
    // Accepts C:\a, C:/a and \\server\share; C:a and \a count as resource names.
    return (name.size() > 2 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/')) ||
           (name.size() > 1 && name[0] == L'\\' && name[1] == L'\\');
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures. With the length passed in, no terminator is counted and
    // embedded nulls survive; a failed conversion gives an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0],
                            length, nullptr, nullptr);
    return result;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0],
                            length);
    return result;
}

bool Load(const std::wstring& name, std::string& bytes)
{
    bytes.clear();
    if (name.empty())
        return false;
    if (IsAbsolutePath(name))
        return ::ReadWholeFile(name, bytes, kMaxResourceFile);

    std::shared_ptr<const ZipArchive> archive;
    // Fetched before the lock is taken, because InstancePath locks the same mutex through Instance
    // and would deadlock inside.
    std::wstring folder = InstancePath();
    {
        // Held while the archive is read, so loads arriving together wait and share one copy.
        std::lock_guard<std::mutex> guard(State().lock);
        if (!State().path.empty())
            folder = State().path;
        if (!State().zipName.empty()) {
            if (!State().archive) {
                const std::wstring zipPath =
                    IsAbsolutePath(State().zipName) ? State().zipName : folder + State().zipName;
                std::string zipBytes;
                auto opened = std::make_shared<ZipArchive>();
                // A missing or broken archive is tried again on the next load.
                if (::ReadWholeFile(zipPath, zipBytes, kMaxResourceFile) &&
                    opened->Open(std::move(zipBytes)))
                    State().archive = opened;
                else
                    return false;
            }
            // This reference keeps the archive alive for the read below, outside the lock, even if
            // a setter resets the shared one meanwhile.
            archive = State().archive;
        }
    }
    // With an archive set, a name it lacks fails; the folder is not searched instead.
    if (archive)
        return archive->Read(ToUtf8(name), bytes);
    return ::ReadWholeFile(folder + name, bytes, kMaxResourceFile);
}

} // namespace UiResources
