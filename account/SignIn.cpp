/*
 * Signs a user in with up to two blocking requests, one after the other. The first sends the name
 * and the password's digest, and its body decides the outcome; the account number from its headers
 * then goes into the address of the second, which fetches the avatar. The WipeText overloads clear
 * password copies.
 */
#include "SignIn.h"

#include "DeploySettings.h"
#include "Md5.h"
#include "SignInRules.h"
#include "TextUtil.h"

#include <windows.h>

SignInSetup SignInSetupFrom(const DeploySettings& settings, const std::wstring& programFolder)
{
    SignInSetup setup;
    setup.signInHost = settings.portalSignInHost;
    setup.mailDomain = settings.portalMailDomain;
    setup.domain = settings.portalDomain;
    setup.avatarHostPrefix = settings.avatarHostPrefix;
    setup.avatarHostSuffix = settings.avatarHostSuffix;
    setup.programFolder = programFolder;
    setup.trust = TrustBeside(programFolder, settings.caFile);
    return setup;
}

SignInResult SignIn(const SignInSetup& setup, const std::wstring& userName,
                    const std::wstring& password)
{
    // Only the digest of the password travels; neither it nor the cookie is logged.
    std::string passwordBytes = WideToUtf8(password);
    const std::string digest = Md5Hex(passwordBytes);
    WipeText(passwordBytes);
    const std::string url = SignInUrl(WideToUtf8(setup.signInHost), WideToUtf8(setup.mailDomain),
                                      WideToUtf8(setup.domain), WideToUtf8(userName), digest);
    const FetchedText answer = FetchText(url, setup.trust, setup.timeoutSeconds);

    SignInResult result;
    // An empty body counts as a network error, so a fetch that brings none needs no separate
    // check.
    const SignInVerdict verdict = JudgeSignInBody(answer.body);
    if (!verdict.signedIn) {
        result.credentialsRefused = verdict.credentialsRefused;
        result.errorText = verdict.errorText;
        return result;
    }
    result.signedIn = true;
    result.accountName = userName;
    // The decoded bytes are kept beside the wide text because AvatarUrl digests and encodes them.
    const std::string accountNumber = AccountNumberFromHeaders(answer.headers);
    result.accountNumber = ThreadAnsiToWide(accountNumber);

    // A missing picture never turns a sign-in into a failure.
    result.avatar = FetchedAvatar::Fetch(
        AvatarUrl(WideToUtf8(setup.avatarHostPrefix), WideToUtf8(setup.avatarHostSuffix),
                  accountNumber),
        AvatarFilePath(setup.programFolder, userName), setup.trust, setup.timeoutSeconds);
    return result;
}

SignInResult SignIn(const std::wstring& userName, const std::wstring& password)
{
    return SignIn(SignInSetupFrom(theDeploySettings(), ProgramFolder()), userName, password);
}

// Zeroing has to come before clear, which sets the size to 0 and need not touch the characters.
// SecureZeroMemory is used since a compiler may drop a plain memset whose result is never read; it
// counts bytes, hence the sizeof factor.
void WipeText(std::wstring& text)
{
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

void WipeText(std::string& text)
{
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
    text.clear();
}
