/*
 * Builds the configuration file's path level by level below the program folder, creating each
 * missing level before the one that needs it as parent. A single missing level is enough to mark
 * the whole configuration as new.
 */
#include "LocalUserInfo.h"

#include "FileSystem.h"
#include "Handles.h"

#include <windows.h>

namespace {

// Creates `folder` when it is missing; clears `existing` then.
bool EnsureFolder(const std::wstring& folder, bool& existing)
{
    if (FileSystem::IsFolder(folder))
        return true;
    existing = false;
    return CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
}

} // namespace

LocalUserInfo::LocalUserInfo(std::wstring programFolder) : m_programFolder(std::move(programFolder))
{
}

bool LocalUserInfo::Initialize(bool& existing)
{
    existing = true;
    m_userFolderName = L"default";
    // When either folder cannot be created the path stays empty; when only the file cannot be, the
    // path is already set.
    m_configFile.clear();

    std::wstring folder = m_programFolder + L"\\user\\";
    if (!EnsureFolder(folder, existing))
        return false;
    folder += m_userFolderName;
    if (!EnsureFolder(folder, existing))
        return false;

    m_configFile = folder + L"\\config.ini";
    if (FileSystem::Exists(m_configFile))
        return true;
    existing = false;
    // CREATE_NEW fails rather than truncating a file that appeared after the check above.
    const UniqueHandle file(CreateFileW(m_configFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}
