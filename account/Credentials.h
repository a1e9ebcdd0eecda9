#pragma once

// The remembered sign-in: the user name and the scrambled password in
// "<application data>\marrowuserlogin\logininfo.ini", section "LOGIN", keys "Username" and
// "EncryptPwd", written in the ANSI code page. Failures are silent for the sign-in window;
// the results are for tests.

#include "SignInRules.h"

#include <optional>
#include <string>

struct StoredCredentials {
    std::wstring userName;
    std::wstring password;
};

// The credentials file of the current user; empty when the shell names no data folder.
std::wstring CredentialsFilePath();

// Blowfish under the deployment's "PasswordKey" (13 characters and three zero bytes) over the
// password's ANSI bytes; upper-case hex.
std::wstring ScramblePassword(const std::wstring& password);
// Empty when `hex` does not decode to whole 8-byte blocks.
std::wstring UnscramblePassword(const std::wstring& hex);

// Creates the file's folder when missing and writes the file anew.
bool SaveCredentials(const std::wstring& path, const std::wstring& userName,
                     const std::wstring& password);
// Nothing when the file does not exist; missing keys read as empty text.
std::optional<StoredCredentials> LoadCredentials(const std::wstring& path);
void ForgetCredentials(const std::wstring& path);

// Saves `userName` and `password`, forgets the file or leaves it alone, as `change` says.
void ChangeStoredCredentials(const std::wstring& path, StoredCredentialsChange change,
                             const std::wstring& userName, const std::wstring& password);
