#pragma once

// The start-up version check: the companion's own file version against the one published in
// "server_version.ini" below the server base address (theServerBase + "Version/"). The boxes it
// leads to are shown by start-up; their texts are in VersionText.h.

#include "VersionText.h"

#include <string>

// Downloads "server_version.ini" from `versionFolderAddress` (ending in "/") into
// `programFolder` and compares. Returns 1 when the server's version is newer, 0 when not (equal,
// older, or either text unusable), -1 when the file could not be downloaded. Sets both texts
// (uncut) on 1 and 0.
// With the deployment's release key (UpdatePublicKey) set, a version file counts only when
// "server_version.ini.sig" beside it is its valid signature; one that does not is logged and
// treated as no update, so a forged file can never lead to the updater.
int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion);
// The same against the release key `publicKey` (base64; empty accepts an unsigned file).
int CheckVersion(const std::wstring& programFolder, const std::wstring& versionFolderAddress,
                 std::wstring& serverVersion, std::wstring& localVersion,
                 const std::string& publicKey);

// Whether `signaturePath` holds the valid signature of the exact bytes of `path`.
bool VersionFileSigned(const std::wstring& path, const std::wstring& signaturePath,
                       const std::string& publicKey);

// The last non-empty line of a downloaded version file; empty when it cannot be read.
std::wstring ReadServerVersion(const std::wstring& path);

// The running executable's "FILEVERSION" text; empty when its version resource cannot be read.
std::wstring ReadLocalVersion();

// The "FILEVERSION" string of a file's version resource, from the table of its first
// translation; empty when any step fails.
std::wstring ReadFileVersionText(const std::wstring& path);

// CompareVersions on the texts converted to the code page of the file functions.
int CompareVersions(const std::wstring& server, const std::wstring& local);

// Starts the update program of `programFolder` by its full path (never through the search order),
// with that folder as its working folder. False when the system could not start it.
bool StartUpdater(const std::wstring& programFolder);
