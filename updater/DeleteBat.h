#pragma once

#include <string>

// The text of "delete.bat" for the installation folder `folder` (ending in "\"), CR LF after every
// line. The replacing form first waits until "Updater.exe" can be deleted and renames
// "Updater.exe.tmp" onto it; both forms then start "Orvane.exe" and delete the batch itself.
std::wstring DeleteBatText(const std::wstring& folder, bool replaceUpdater);
