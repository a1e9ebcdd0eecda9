#pragma once

// What WinHTTP is handed as a URL: an RFC 3986 URL in plain ASCII. Characters outside ASCII go
// as the %XX escapes of their UTF-8 bytes, which is how servers expect non-ASCII names; escapes
// already in the URL and the URL's own delimiters stay as they are, so nothing is escaped twice.

#include <string>

// Escapes everything that may not stand literally in a URL: characters outside ASCII (as UTF-8;
// an unpaired surrogate as U+FFFD), controls, the blank, the characters that are neither reserved
// nor unreserved (" < > \ ^ ` { | }) and a "%" that does not start an escape. Reserved
// characters, unreserved ones and existing %XX escapes are kept. The result is ASCII only and
// escaping it again changes nothing.
std::wstring EscapeUrl(const std::wstring& url);
