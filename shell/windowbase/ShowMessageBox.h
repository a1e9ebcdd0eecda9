#pragma once

// Every notice and question of the companion. Kinds: 1 large box with yes and cancel; 2 and 3
// normal box with yes and cancel; 4 large box with yes only; 5 and 6 normal box with yes only.
// Blocks until the box closes (other windows keep working) and returns 1 for yes, 2 for cancel,
// 3 for the close button, 0 when the box was closed otherwise. An unknown kind shows nothing and
// returns 0. With an `owner`, the box is modal to it: the owner takes no input until it closes.

#include <windows.h>

int ShowMessageBox(const wchar_t* title, const wchar_t* message, int kind, HWND owner = nullptr);
