/*
 * Finds the screenshot folder, lists it into a time-ordered map, deletes single files from it and
 * hands file lists to the clipboard. Path checks and the clipboard's byte layout come from the
 * picture rules; the system calls are made here. No state is kept between calls, so the folder and
 * the paths are passed in each time.
 */
#include "ScreenshotFiles.h"

#include "FileSystem.h"
#include "TextUtil.h"

#include <windows.h>

#include <shlobj.h>

#include <cstring>

namespace {

std::wstring PicturesFolder()
{
    const std::wstring deployIni = ProgramFolder() + L"\\deploy.ini";
    wchar_t configured[MAX_PATH] = {};
    GetPrivateProfileStringW(L"Deploy", L"PicturesFolder", L"", configured, MAX_PATH,
                             deployIni.c_str());
    // A configured folder wins and the shell is not asked.
    if (configured[0])
        return configured;
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

std::wstring TimeTextOf(const FILETIME& written)
{
    // The stored (UTC) time as it is, without a change of time zone.
    SYSTEMTIME fields = {};
    // A time that cannot be converted gets the earliest date a FILETIME can hold, so the file is
    // still listed, ahead of later ones.
    if (!FileTimeToSystemTime(&written, &fields))
        return TimeText(1601, 1, 1, 0, 0, 0);
    return TimeText(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                    fields.wSecond);
}

} // namespace

std::wstring ScreenshotFolder()
{
    return PicturesFolder() + L"\\Quill";
}

void ScanPictures(const std::wstring& folder, PictureList& pictures, const std::atomic<bool>* stop)
{
    for (FileSystem::FoundFile& file : FileSystem::FilesBelow(folder, stop)) {
        // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole path is
        // taken as the name.
        if (!(file.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsListedFile(file.path.substr(file.path.rfind(L'\\') + 1)))
            pictures.emplace(TimeTextOf(file.lastWrite), std::move(file.path));
    }
}

bool DeleteScreenshot(const std::wstring& folder, const std::wstring& path)
{
    const std::vector<std::wstring> steps = PathsBelow(folder, path);
    if (steps.empty())
        return false;
    // Goes from the outermost sub-folder down to the file itself; one step that is missing or is a
    // link stops the deletion.
    for (const std::wstring& step : steps) {
        const DWORD attributes = GetFileAttributesW(step.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return false;
    }
    return DeleteFileW(path.c_str()) != FALSE;
}

bool CopyFilesToClipboard(HWND owner, const std::vector<std::wstring>& paths)
{
    const std::string block = DroppedFilesBlock(paths);
    // The clipboard takes only movable global memory, which has to be locked to get an address for
    // the copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, block.size());
    if (!memory)
        return false;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(bytes, block.data(), block.size());
    GlobalUnlock(memory);
    // With an owner: emptied without one, the clipboard refuses the data that follows.
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // Once set, the clipboard owns the block.
    const bool set = EmptyClipboard() && SetClipboardData(CF_HDROP, memory) != nullptr;
    CloseClipboard();
    // A refused block still belongs to this function and is freed here; after a successful
    // hand-over freeing it would pull it from under the clipboard.
    if (!set)
        GlobalFree(memory);
    return set;
}
