#pragma once

// The start-up version check: the companion's own file version against the one published in
// "server_version.ini" below the server base address (theServerBase + "Version/"). The boxes it
// leads to are shown by start-up; their texts are in VersionText.h.

#include "FileVersion.h"
#include "SmallFetch.h"
#include "VersionText.h"

#include <string>

// Fetches "server_version.ini" from `versionFolderAddress` (ending in "/"), keeps a copy in
// `programFolder` and compares. Returns 1 when the server's version is newer, 0 when not (equal,
// older, or either text unusable), -1 when the file could not be downloaded. Sets both texts
// (uncut) on 1 and 0. A file larger than kVersionFileLimit counts as unusable.
// With a release key `publicKey` (base64; the deployment's UpdatePublicKey) set, a version file
// counts only when "server_version.ini.sig" beside it signs it as the version file of the release
// it names, on the release channel `channel` (UpdateChannel); one that does not is logged and
// treated as no update, so a forged or replayed file can never lead to the updater.
int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion,
                 const std::string& publicKey, const std::string& channel);

// What the check reads from the server: the version file and, with a release key, its signature.
struct VersionFiles {
    FetchedFile version;
    FetchedFile signature; // not fetched (Failed) without a key or a version file
};

// Fetches the files below `versionFolderAddress` through `request`, the signature only when
// `withSignature`; or over a request of its own.
VersionFiles FetchVersionFiles(CHttpRequest& request, const std::wstring& versionFolderAddress,
                               bool withSignature);
VersionFiles FetchVersionFiles(const std::wstring& versionFolderAddress, bool withSignature);

// CheckVersion on files already fetched: writes the version file into `programFolder` and
// compares, with the same results and rules.
int CheckFetchedVersion(const std::wstring& programFolder, const VersionFiles& files,
                        std::wstring& serverVersion, std::wstring& localVersion,
                        const std::string& publicKey, const std::string& channel);

// The server's version in a version file's content: its last non-empty line, from the code page
// of the file functions.
std::wstring ServerVersionText(const std::string& content);

// The running executable's "FILEVERSION" text; empty when its version resource cannot be read.
std::wstring ReadLocalVersion();

// CompareVersions on the texts converted to the code page of the file functions.
int CompareVersions(const std::wstring& server, const std::wstring& local);

// Starts the update program of `programFolder` by its full path (never through the search order),
// with that folder as its working folder. False when the system could not start it.
bool StartUpdater(const std::wstring& programFolder);
