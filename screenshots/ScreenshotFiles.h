#pragma once

// The screenshot manager's Win32 side without a window: where the screenshots are, the listing of
// that folder, deleting one of them, and the selected files on the clipboard.

#include "PictureRules.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// The current user's pictures folder followed by "\Quill". "PicturesFolder" in section "Deploy"
// of "deploy.ini" beside the program stands in for the pictures folder (tests, demonstrations).
std::wstring ScreenshotFolder();

// Adds every file below `folder` (sub-folders included) except "Thumbs.db" under the text of its
// last-write time. Junctions and symbolic links, to folders or to files, are neither listed nor
// followed: they may lead out of the folder or back up into it. A missing folder adds nothing.
// Runs on any thread; once `stop` (when given) is set it ends with what it has found.
void ScanPictures(const std::wstring& folder, PictureList& pictures,
                  const std::atomic<bool>* stop = nullptr);

// Deletes the file `path` below `folder`, unless it or a folder on the way to it is a junction
// or a symbolic link now (a folder may have been swapped for one since the listing). False when
// nothing was deleted.
bool DeleteScreenshot(const std::wstring& folder, const std::wstring& path);

// Puts `paths` on the clipboard, for `owner`, as a dropped-files list with wide names; false when
// the clipboard could not take it (another window holds it open, say).
bool CopyFilesToClipboard(HWND owner, const std::vector<std::wstring>& paths);
