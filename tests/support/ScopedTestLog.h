#pragma once

#include "Log.h"
#include "TempFolder.h"

#include <memory>
#include <string>

// Points `theLog` at a folder of its own for the life of the object, so that a test reads what
// the code under test logged and leaves the shared program folder alone.
class ScopedTestLog {
  public:
    ScopedTestLog() : m_log(std::make_unique<Log>(m_folder.Path())), m_previous(theLog)
    {
        theLog = m_log.get();
    }
    ~ScopedTestLog() { theLog = m_previous; }
    ScopedTestLog(const ScopedTestLog&) = delete;
    ScopedTestLog& operator=(const ScopedTestLog&) = delete;

    // Everything written to the interface log so far.
    std::string Text() const;

  private:
    TempFolder m_folder;
    std::unique_ptr<Log> m_log;
    Log* m_previous;
};
