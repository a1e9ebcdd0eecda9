#include "LoadServerList.h"

#include "Log.h"
#include "TextUtil.h"
#include "WholeFile.h"

std::vector<ServerEntry> LoadServerList(const std::wstring& path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        theLog->Write(LogInter, L"op pset fail\n", true);
        return {};
    }
    return ParseServerList(text, FileCodePageToWide);
}
