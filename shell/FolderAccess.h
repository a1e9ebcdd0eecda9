#pragma once

// The Win32 side of the folder access rule: a folder's owner and access list as the system
// reports them, and whether this process runs elevated.

#include "FolderAccessRules.h"

#include <windows.h>

#include <optional>
#include <string>

// The owner and access list of `folder`; none when they cannot be read.
std::optional<FolderSecurity> ReadFolderSecurity(const std::wstring& folder);

// The same read from a security descriptor in memory.
std::optional<FolderSecurity> FolderSecurityOf(PSECURITY_DESCRIPTOR descriptor);

// Whether this process holds its user's full (administrator) rights.
bool RunsElevated();
