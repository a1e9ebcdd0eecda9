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

void ScanPictures(const std::wstring& folder, PictureList& pictures)
{
    for (FileSystem::FoundFile& file : FileSystem::FilesBelow(folder)) {
        if (IsListedFile(file.path.substr(file.path.rfind(L'\\') + 1)))
            pictures.emplace(TimeTextOf(file.lastWrite), std::move(file.path));
    }
}

bool CopyFilesToClipboard(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> narrow;
    narrow.reserve(paths.size());
    for (const std::wstring& path : paths)
        narrow.push_back(WideToFileCodePage(path));
    const std::string block = DroppedFilesBlock(narrow);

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
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once set, the clipboard owns the block.
    const bool set = SetClipboardData(CF_HDROP, memory) != nullptr;
    CloseClipboard();
    if (!set)
        GlobalFree(memory);
    return set;
}
