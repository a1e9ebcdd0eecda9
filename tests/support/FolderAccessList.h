#pragma once

// Folders with an access list the test chooses. Under Wine the list becomes the folder's host
// file modes: only the owner's, the system's and Everyone's rights survive it.

#include <string>

// Everyone may read and run what is inside; may also add, change and delete.
constexpr wchar_t kEveryoneReads[] = L"(A;OICI;0x1200a9;;;WD)";
constexpr wchar_t kEveryoneModifies[] = L"(A;OICI;0x1301bf;;;WD)";

// The test's own user's SID as text; empty when it cannot be read.
std::wstring OwnUserSid();

// Gives `folder` exactly the access entries `entries` (their text form, "(A;OICI;FA;;;SY)..."),
// nothing inherited from above.
bool SetFolderAccessList(const std::wstring& folder, const std::wstring& entries);

// As an installer leaves it: the system, administrators and the test's own user (who must be
// able to clean up) have every right, then `everyone`.
bool SetInstalledAccessList(const std::wstring& folder, const wchar_t* everyone = kEveryoneReads);
