#pragma once

// A screenshot folder "Quill" with a sub-folder "2014", and a folder "elsewhere" beside it, in a
// temporary folder of their own: room for links out of the screenshot folder and back up.

#include "TempFolder.h"

#include <windows.h>

#include <string>

struct ScreenshotTree {
    ScreenshotTree()
        : made(CreateDirectoryW(quill.c_str(), nullptr) &&
               CreateDirectoryW((quill + L"\\2014").c_str(), nullptr) &&
               CreateDirectoryW(elsewhere.c_str(), nullptr))
    {
    }

    TempFolder temp;
    const std::wstring quill = temp / L"Quill";
    const std::wstring elsewhere = temp / L"elsewhere";
    const bool made;
};
