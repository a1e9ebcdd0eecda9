/*
 * Turns a fetch result into server entries; callers get the same empty list for either failure.
 */
#include "LoadServerList.h"

#include "Log.h"
#include "TextUtil.h"

std::vector<ServerEntry> ServerListOf(const FetchedFile& file)
{
    if (file.result != FetchResult::Fetched || file.bytes.empty()) {
        theLog->Write(LogInter, L"op pset fail\n", true);
        return {};
    }
    return ParseServerList(file.bytes, FileCodePageToWide);
}
