#pragma once

// The avatar picture one sign-in attempt fetched, kept under a file name of its own in the "user"
// folder until the attempt's outcome is shown. Two attempts for one account, one of them abandoned
// with its window, thus never write, replace or remove each other's file: only the attempt whose
// outcome is shown puts its picture in place, in one step.

#include "HttpClient.h"

#include <memory>
#include <string>

class FetchedAvatar {
  public:
    // Fetches `url` into a new file beside `avatarPath`, the account's avatar file, which stays
    // as it was. Null when the fetch failed; no file is left behind then.
    static std::unique_ptr<FetchedAvatar> Fetch(const std::string& url,
                                                const std::wstring& avatarPath,
                                                const HttpTrust& trust, long timeoutSeconds);

    // Removes the fetched file unless it was placed.
    ~FetchedAvatar();
    FetchedAvatar(const FetchedAvatar&) = delete;
    FetchedAvatar& operator=(const FetchedAvatar&) = delete;

    // Replaces the account's avatar file with the fetched picture. False when the move failed;
    // the avatar file is then untouched.
    bool Place();

    // Where the picture waits until placed.
    const std::wstring& FetchedPath() const { return m_fetchedPath; }

  private:
    FetchedAvatar(std::wstring fetchedPath, std::wstring avatarPath);

    std::wstring m_fetchedPath;
    std::wstring m_avatarPath;
    bool m_placed = false;
};
