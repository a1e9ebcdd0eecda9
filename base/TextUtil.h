#pragma once

// Text conversions between wide (UTF-16) text and the byte encodings that the web services, the
// settings files and the operating system expect, and the folder functions both programs share.
// Every conversion returns a new string; an empty or failed conversion gives an empty string.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Wide to UTF-8: what the sign-in service receives.
std::string WideToUtf8(const std::wstring& text);

// UTF-8 to the ANSI code page (through wide text) into a caller's area of kAnsiAreaSize bytes.
// Returns the byte count without the terminating zero, or 0 with nothing written when the result
// and its terminator would not fit.
constexpr std::size_t kAnsiAreaSize = 4096;
std::size_t Utf8ToAnsiArea(const char* utf8, std::size_t length, char* area);

// The code page of the file functions: ANSI when they are in ANSI mode, else OEM. Settings values
// and paths go through these.
std::string WideToFileCodePage(const std::wstring& text);
std::wstring FileCodePageToWide(const std::string& text);

// Wide to the ANSI code page and back, for callers that need C strings living as long as the
// holder: every produced buffer is released when the holder ends.
class AnsiTextHolder {
  public:
    const char* ToAnsi(const std::wstring& text);
    const wchar_t* ToWide(const std::string& text);

  private:
    std::vector<std::unique_ptr<std::string>> m_narrow;
    std::vector<std::unique_ptr<std::wstring>> m_wide;
};

// Wide to the calling thread's ANSI code page, for paths handed to byte-oriented file functions.
std::string WideToThreadAnsi(const std::wstring& text);
// And back, for narrow texts that came in the thread's ANSI code page (the sign-in's account
// number).
std::wstring ThreadAnsiToWide(const std::string& text);

// The running executable's full path, and its folder without a trailing backslash; empty when
// the system cannot name it.
std::wstring ProgramPath();
std::wstring ProgramFolder();

// The current user's roaming application-data folder, created when missing; empty when the shell
// cannot name it.
std::wstring UserDataFolder();

// Creates every level of `path` from left to right after its drive part ("C:\"). A level that is
// already a folder is fine; fails at the first level that is neither creatable nor a folder.
bool CreateFolderPath(const std::wstring& path);
