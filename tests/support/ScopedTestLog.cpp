/*
 * Reads the interface log from the scope's own temporary folder.
 */
#include "ScopedTestLog.h"

#include "Files.h"

std::string ScopedTestLog::Text() const
{
    return ReadFileBytes(m_folder / L"log_inter.log");
}
