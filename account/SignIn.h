#pragma once

// The portal sign-in: checks the user name and password with the portal's sign-in service,
// learns the account number from its cookie and fetches the account's avatar picture into the
// "user" folder, under a name of its own until the caller places it. Blocks its thread for the
// two requests.

#include "FetchedAvatar.h"
#include "HttpClient.h"

#include <memory>
#include <string>

struct DeploySettings;

struct SignInResult {
    bool signedIn = false;
    bool credentialsRefused = false; // the portal said the name or password is wrong
    std::wstring errorText;          // what the sign-in window shows when not signed in
    std::wstring accountName;        // the user name exactly as typed
    std::wstring accountNumber;      // decimal text; may be empty after a successful sign-in
    // The fetched picture, not yet the account's avatar file: whoever shows this outcome places
    // it. Removed with the last copy of the result unless placed. Null when the fetch failed.
    std::shared_ptr<FetchedAvatar> avatar;
};

// Where the portal is and where the avatar goes.
struct SignInSetup {
    std::wstring signInHost; // scheme included
    std::wstring mailDomain;
    std::wstring domain;
    std::wstring avatarHostPrefix; // scheme included
    std::wstring avatarHostSuffix;
    std::wstring programFolder; // the avatar goes to its "user" folder
    HttpTrust trust;
    long timeoutSeconds = kFetchTimeoutSeconds;
};

SignInSetup SignInSetupFrom(const DeploySettings& settings, const std::wstring& programFolder);

SignInResult SignIn(const SignInSetup& setup, const std::wstring& userName,
                    const std::wstring& password);
// With the running program's deployment settings and folder.
SignInResult SignIn(const std::wstring& userName, const std::wstring& password);

// Overwrites a copy of a password before its memory is given back, so that it does not linger in
// the heap for a memory dump to find. Leaves the text empty.
void WipeText(std::wstring& text);
void WipeText(std::string& text);
