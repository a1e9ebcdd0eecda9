#pragma once

// The screenshot manager's Win32 side without a window: where the screenshots are, the listing of
// that folder, and the selected files on the clipboard.

#include "PictureRules.h"

#include <string>
#include <vector>

// The current user's pictures folder followed by "\Quill". "PicturesFolder" in section "Deploy"
// of "deploy.ini" beside the program stands in for the pictures folder (tests, demonstrations).
std::wstring ScreenshotFolder();

// Adds every file below `folder` (sub-folders included, links to folders not entered) except
// "Thumbs.db" under the text of its last-write time. A missing folder adds nothing.
void ScanPictures(const std::wstring& folder, PictureList& pictures);

// Puts `paths` on the clipboard as a dropped-files list with names in the file functions' code
// page; false when the clipboard could not take it.
bool CopyFilesToClipboard(const std::vector<std::wstring>& paths);
