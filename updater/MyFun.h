#pragma once

// The updater's utility object: the manifests and the plan, file digests, the download pass, the
// batch file that replaces the updater and relaunches the companion. Every operation except the
// finishing step runs on the worker thread; none of them touches a window directly.

#include "UpdateManifest.h"
#include "Handles.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class ControlUpdates;

// What a release is checked against: the deployment's release key (base64; empty accepts
// unsigned releases) and channel, and the version its verified version file names.
struct ReleaseTrust {
    std::string publicKey;
    std::string channel;
    std::string version;
};

// The verdict on a release's version file.
enum class ReleaseCheck {
    Trusted,     // the version is in ReleaseTrust::version
    Unreachable, // the version file could not be fetched
    Refused,     // damaged, not signed for this deployment, or older than the installation
};

class CMyFun {
  public:
    virtual ~CMyFun() = default;

    // Full path of the running updater, or "Error" when it cannot be read.
    std::wstring GetModulePath() const;

    // Writes "LocalDate.ini" in `installDir` (ending in "\"): one line per installed file with its
    // digest. False only when the manifest itself cannot be opened for writing.
    bool BuildLocalManifest(const std::wstring& installDir) const;
    // Lines for every file below `folder`; names are relative to `root`. The digests are taken
    // on every core; the lines keep the order in which the folders are walked.
    void ListFilesWithMd5(const std::wstring& folder, FILE* manifest,
                          const std::wstring& root) const;
    // What the manifest holds after the file's TAB: the digest or the failure words, LF-ended.
    std::string CalculateMd5(const std::wstring& path) const;

    // Fetches the release's version file "server_version.ini" from `versionUrl` (ending in "/")
    // and takes the release version from it into `trust.version`. With `trust.publicKey` set
    // (base64) it counts only when "server_version.ini.sig" beside it signs it as the version file
    // of that version on `trust.channel`. A release older than the companion installed in
    // `installDir` (its file version), a file beyond kVersionFileLimit or a signature beyond
    // kSignatureLimit is refused.
    ReleaseCheck CheckRelease(const std::wstring& versionUrl, const std::wstring& installDir,
                              ReleaseTrust& trust) const;

    // Fetches the server manifest below `releaseUrl` (ending in "/") into `installDir` and compares
    // it with "LocalDate.ini"; `outcome` receives "Part", "Allnew" or "Error". A manifest beyond
    // kManifestLimit, and with `trust.publicKey` set one that "UpDate.ini.sig" beside it does not
    // sign as the manifest of `trust.version` on `trust.channel`, is "Error" with `untrusted` set.
    UpdatePlan GetUpdateList(const std::wstring& releaseUrl, const std::wstring& installDir,
                             std::wstring& outcome, const ReleaseTrust& trust = {},
                             bool* untrusted = nullptr) const;
    // Deletes "LocalDate.ini" and "UpDate.ini" in `installDir`.
    void DeleteManifestFiles(const std::wstring& installDir) const;

    // Fetches every planned file into `installDir`, reporting to the dialog through `controls`.
    // The files wait as "<name>.tmp" until every one has arrived with its digest; then they are
    // put in place together. True when every file is in place; false when the pass stopped early
    // or a file failed. A program file (ProgramMachine.h) built for another machine than this
    // updater stops the pass with `untrusted` set, and nothing of it is put in place.
    bool DownloadFiles(const std::wstring& releaseUrl, const std::wstring& installDir,
                       const UpdatePlan& plan, ControlUpdates& controls,
                       bool* untrusted = nullptr) const;

    // Writes "delete.bat" into `installDir` (ending in "\"): the replacing form when
    // "Updater.exe.tmp" has the digest `updaterMd5` that the release publishes for "Updater.exe",
    // else the plain form. An empty `updaterMd5` (no new updater planned) always gives the plain
    // form: a partial or stale file must never be renamed over the updater.
    bool WriteDeleteBat(const std::wstring& installDir, const std::wstring& updaterMd5) const;
    // Starts `path` hidden at idle priority with its own folder as the working folder.
    bool RunHidden(const std::wstring& path) const;

  private:
    // Whether the file's digest is `md5` (32 hexadecimal digits, either case).
    bool HasDigest(const std::wstring& path, const std::wstring& md5) const;
    // Moves "<name>.tmp" onto `name`; a new updater stays where it is for "delete.bat".
    bool PutInPlace(const PlannedFile& file, const std::wstring& installDir) const;
    // False for a program file at `path` that is not a program of this updater's machine.
    bool RunsHere(const PlannedFile& file, const std::wstring& path) const;

    // Kept across files: under Wine acquiring a provider takes tens of milliseconds and a fresh
    // megabyte buffer costs page faults, both far more than hashing a small file.
    struct Md5Workspace {
        CryptProvider provider;
        std::vector<BYTE> chunk;
    };
    static std::string CalculateMd5With(const std::wstring& path, Md5Workspace& workspace);

    mutable std::mutex m_md5Lock; // guards m_md5 for one CalculateMd5 at a time
    mutable Md5Workspace m_md5;
};
