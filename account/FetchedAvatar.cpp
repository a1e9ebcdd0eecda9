#include "FetchedAvatar.h"

#include "DurableFile.h"

#include <windows.h>

#include <utility>

std::unique_ptr<FetchedAvatar> FetchedAvatar::Fetch(const std::string& url,
                                                    const std::wstring& avatarPath,
                                                    const HttpTrust& trust, long timeoutSeconds)
{
    const std::size_t cut = avatarPath.rfind(L'\\');
    const std::wstring folder = cut == std::wstring::npos ? L"." : avatarPath.substr(0, cut);
    // The system picks a name no other file has and creates the file, so that a second attempt
    // running at the same time, in this process or another, gets a name of its own. In the
    // avatar's folder, so that placing it is a rename on one volume.
    wchar_t unique[MAX_PATH] = {};
    if (GetTempFileNameW(folder.c_str(), L"myh", 0, unique) == 0)
        return nullptr;
    std::unique_ptr<FetchedAvatar> avatar(new FetchedAvatar(unique, avatarPath));
    if (!FetchFile(url, avatar->m_fetchedPath, trust, timeoutSeconds))
        return nullptr; // the owner removes the empty file
    return avatar;
}

FetchedAvatar::FetchedAvatar(std::wstring fetchedPath, std::wstring avatarPath)
    : m_fetchedPath(std::move(fetchedPath)), m_avatarPath(std::move(avatarPath))
{
}

FetchedAvatar::~FetchedAvatar()
{
    if (!m_placed)
        DeleteFileW(m_fetchedPath.c_str());
}

bool FetchedAvatar::Place()
{
    if (!m_placed)
        m_placed = MoveDurably(m_fetchedPath, m_avatarPath);
    return m_placed;
}
