#pragma once

#include <windows.h>

#include <map>
#include <string>

// Ids of the companion's log files. Every writer uses LogInter; the other two name files that
// nothing writes to.
enum LogId : int {
    LogInter = 0,
    LogIpc = 1,
    LogDll = 2,
};

// The companion's plain-text trace: short English step markers, one record per Write, each file
// opened and closed per record so that a crash loses at most one record.
class Log {
  public:
    // The folder "log" beside the running executable.
    Log();
    // Any folder; the companion itself always uses the one beside its executable.
    explicit Log(const std::wstring& folder);
    virtual ~Log();

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(int id, const std::wstring& text, bool stamped);
    std::wstring TimestampPrefix() const;

    // Absolute path of the log folder, ending in a backslash.
    const std::wstring& Directory() const { return m_directory; }

  private:
    std::map<int, std::wstring> m_files;
    std::wstring m_directory;
    CRITICAL_SECTION m_lock;
};

// Creates `path` and any missing parent folders. True when something exists at `path` afterwards.
bool EnsureDirectory(const std::wstring& path);

// The process-wide log, created during static initialisation and deleted as the very last step of
// a normal shutdown.
extern Log* theLog;
