/*
 * Converts text between UTF-16 and several code pages, and finds or creates folders. All
 * conversions run through FromWide and ToWide, which differ only in direction; the public
 * functions mostly just choose the code page. The folder functions work on wide paths throughout,
 * with ProgramFolder cutting the result of ProgramPath.
 */
#include "TextUtil.h"

#include "FileSystem.h"

#include <windows.h>
#include <shlobj.h>

namespace {

std::string FromWide(UINT codePage, const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first call only measures, the second fills. The length is passed explicitly, so zero
    // characters inside the text are converted too and no terminator is counted.
    int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring ToWide(UINT codePage, const char* bytes, size_t length)
{
    if (!bytes || length == 0)
        return std::wstring();
    int size = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), text.data(), size);
    return text;
}

// Asked at every conversion, because the process can switch its file functions between the two
// modes while it runs.
UINT FileCodePage()
{
    return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

} // namespace

std::string WideToUtf8(const std::wstring& text)
{
    return FromWide(CP_UTF8, text);
}

std::size_t Utf8ToAnsiArea(const char* utf8, std::size_t length, char* area)
{
    // There is no direct conversion between two byte encodings in Windows, hence the detour
    // through UTF-16.
    const std::string ansi = FromWide(CP_ACP, ToWide(CP_UTF8, utf8, length));
    // The terminator needs one byte: 4095 bytes still fit, 4096 do not.
    if (ansi.size() + 1 > kAnsiAreaSize)
        return 0;
    ansi.copy(area, ansi.size());
    area[ansi.size()] = '\0';
    return ansi.size();
}

std::string WideToFileCodePage(const std::wstring& text)
{
    return FromWide(FileCodePage(), text);
}

std::wstring FileCodePageToWide(const std::string& text)
{
    return ToWide(FileCodePage(), text.data(), text.size());
}

const char* AnsiTextHolder::ToAnsi(const std::wstring& text)
{
    // Each string has its own heap object. Held directly in the vector, a short string would move
    // when the vector grows, and pointers handed out earlier would dangle.
    m_narrow.push_back(std::make_unique<std::string>(FromWide(CP_ACP, text)));
    return m_narrow.back()->c_str();
}

const wchar_t* AnsiTextHolder::ToWide(const std::string& text)
{
    // The leading :: is needed, as the member of the same name hides the file's helper.
    m_wide.push_back(std::make_unique<std::wstring>(::ToWide(CP_ACP, text.data(), text.size())));
    return m_wide.back()->c_str();
}

std::string WideToThreadAnsi(const std::wstring& text)
{
    return FromWide(CP_THREAD_ACP, text);
}

std::wstring ThreadAnsiToWide(const std::string& text)
{
    return ToWide(CP_THREAD_ACP, text.data(), text.size());
}

std::wstring ProgramPath()
{
    // Paths longer than MAX_PATH exist; the name is cut when the area is too small.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A cut name returns the full area size, so only a smaller length proves the path is
        // complete; otherwise the area doubles, from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramFolder()
{
    const std::wstring path = ProgramPath();
    size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

std::wstring UserDataFolder()
{
    // SHGetFolderPathW takes no size and expects an area of MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

bool CreateFolderPath(const std::wstring& path)
{
    // Skip the drive part: up to the first colon and the backslash after it.
    size_t start = 0;
    size_t colon = path.find(L':');
    if (colon != std::wstring::npos) {
        start = colon + 1;
        if (start < path.size() && path[start] == L'\\')
            ++start;
    }
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        // Doubled or trailing backslashes give empty levels, which are skipped: "C:\a\\b\" creates
        // "C:\a" and then "C:\a\\b".
        if (end > start) {
            const std::wstring level = path.substr(0, end);
            // Creation is tried first and the folder test only follows a failure, so a folder that
            // another process creates in between is accepted.
            if (!CreateDirectoryW(level.c_str(), nullptr) && !FileSystem::IsFolder(level))
                return false;
        }
        start = end + 1;
    }
    return true;
}
