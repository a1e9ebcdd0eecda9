/*
 * Makes a folder link and takes it away again with its owner. The constructor first tries a
 * junction; if that fails it has the host's ln make a symbolic link and waits until Windows calls
 * see it. Whether m_hostLink is empty then decides how the destructor removes the link.
 */
#include "FolderLink.h"

#include "DevServer.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Polls up to 200 times, 50 ms apart, so it gives up after about ten seconds. Host programs leave
// no handle to wait on.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return false;
}

bool IsReparsePoint(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

FolderLink::FolderLink(const std::wstring& link, const std::wstring& target) : m_link(link)
{
    if (MakeJunction(target))
        return;
    m_hostLink = UnixPath(link);
    const std::string hostTarget = UnixPath(target);
    if (m_hostLink.empty() || hostTarget.empty() ||
        !StartHostProgram("/usr/bin/ln", {"-s", hostTarget, m_hostLink}) ||
        !WaitFor([&] { return IsReparsePoint(m_link); }))
        m_hostLink.clear();
}

FolderLink::~FolderLink()
{
    if (!m_hostLink.empty()) {
        StartHostProgram("/usr/bin/rm", {m_hostLink});
        // Waits for the link to vanish, so that a folder deletion that follows does not walk
        // through it.
        WaitFor([&] { return GetFileAttributesW(m_link.c_str()) == INVALID_FILE_ATTRIBUTES; });
    } else {
        // On a junction this removes the link itself and leaves the target's contents alone.
        RemoveDirectoryW(m_link.c_str());
    }
}

bool FolderLink::Made() const
{
    return IsReparsePoint(m_link);
}

bool FolderLink::MakeJunction(const std::wstring& target)
{
    if (!CreateDirectoryW(m_link.c_str(), nullptr))
        return false;
    // Backup semantics are needed to open a folder, and the reparse flag opens the folder itself
    // instead of following a link.
    HANDLE link = CreateFileW(m_link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (link != INVALID_HANDLE_VALUE) {
        // A mount point's data: the substitute name "\??\<target>" and an empty print name,
        // each ending in a zero.
        const std::wstring substitute = L"\\??\\" + target;
        const WORD nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
        // Eight header bytes, eight bytes of name offsets and lengths, then both names with their
        // terminators. For target "C:\a" the substitute name has 8 characters, 16 bytes: 36 bytes
        // in all, a data length of 28, and the empty print name at offset 18.
        std::vector<BYTE> data(8 + 8 + nameBytes + 2 * sizeof(wchar_t), 0);
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        const WORD dataBytes = static_cast<WORD>(data.size() - 8);
        const WORD names[4] = {0, nameBytes, static_cast<WORD>(nameBytes + 2), 0};
        std::memcpy(data.data(), &tag, 4);
        std::memcpy(data.data() + 4, &dataBytes, 2);
        std::memcpy(data.data() + 8, names, 8);
        std::memcpy(data.data() + 16, substitute.data(), nameBytes);
        DWORD returned = 0;
        made = DeviceIoControl(link, FSCTL_SET_REPARSE_POINT, data.data(),
                               static_cast<DWORD>(data.size()), nullptr, 0, &returned,
                               nullptr) != FALSE;
        CloseHandle(link);
    }
    // Leaves no plain folder behind, since the host's link needs that name. The handle shares
    // nothing, so it had to be closed first.
    if (!made)
        RemoveDirectoryW(m_link.c_str());
    return made;
}
