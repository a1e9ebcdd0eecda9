#pragma once

// The platform-free rules of the portal sign-in: the request URL, the reading of the answer, the
// account number in the sign-in cookie and where the avatar picture comes from and goes to.

#include <string>
#include <string_view>

// Shown for every transport or format problem of the sign-in request.
extern const wchar_t kSignInNetworkError[];

// The text shown when the service refuses a sign-in with `status`.
std::wstring SignInRefusalText(int status);

struct SignInVerdict {
    bool signedIn = false;
    // The service said that this name or password is wrong: stored credentials are not worth
    // offering again. False for every other failure (transport, time-out, busy, locked).
    bool credentialsRefused = false;
    std::wstring errorText; // empty when signed in
};

// Reads the answer body: its "status" member, and "msg" to tell a refusal from a fault.
SignInVerdict JudgeSignInBody(std::string_view body);

// What becomes of the stored credentials after an attempt.
enum class StoredCredentialsChange { Save, Forget, Keep };

// Signed in: saved when the player asked to remember them, else forgotten. Refused as wrong:
// forgotten whatever the player asked. Any other failure leaves the stored ones as they are.
StoredCredentialsChange StoredCredentialsChangeAfter(bool signedIn, bool credentialsRefused,
                                                     bool rememberPassword);

// RFC 3986 percent-encoding of every byte outside the unreserved characters.
std::string PercentEncode(std::string_view bytes);

// `host` includes the scheme. The user name (UTF-8) and the other values are percent-encoded,
// so no user name can add or change query parameters.
std::string SignInUrl(std::string_view host, std::string_view mailDomain, std::string_view domain,
                      std::string_view userNameUtf8, std::string_view passwordDigest);

// The account number ("uid:") inside the last "|" field of the cookie "ppinf30418"; empty when the
// cookie or the number is missing.
std::string AccountNumberFromHeaders(std::string_view headers);

// RFC 4648 section 5 ("-" and "_", padding optional); decoding stops at the first character
// outside the alphabet.
std::string DecodeUrlSafeBase64(std::string_view text);

// The account number as a decimal integer modulo 3, with 0 as 3: 1, 2 or 3.
int AvatarHostNumber(std::string_view accountNumber);

// The avatar picture's URL on image host `AvatarHostNumber` between `hostPrefix` (scheme
// included) and `hostSuffix`.
std::string AvatarUrl(std::string_view hostPrefix, std::string_view hostSuffix,
                      std::string_view accountNumber);

// "myhead_<name>.jpg" with every character that a file name cannot hold (separators included)
// replaced by "_", so the picture always stays in the "user" folder.
std::wstring AvatarFileName(std::wstring_view accountName);

// <programFolder>\user\myhead_<name>.jpg
std::wstring AvatarFilePath(std::wstring_view programFolder, std::wstring_view accountName);
