#pragma once

// Small files (version files, signatures, lists) fetched whole into memory: nothing of them
// touches the disk unless the caller keeps them.

#include "HttpRequest.h"

#include <cstddef>
#include <string>

enum class FetchResult { Fetched, Failed, TooLarge };

struct FetchedFile {
    FetchResult result = FetchResult::Failed;
    std::string bytes; // the whole body when Fetched, else empty
};

// One GET of `url` through `request`, whose session keeps the connection for the next fetch from
// the same host. Failed on any failure, a status other than 200 or a body shorter than its
// Content-Length; TooLarge for a body (or an
// announced one) longer than `limit`, which is never read in.
FetchedFile FetchSmall(CHttpRequest& request, const std::wstring& url, std::size_t limit);

// The same over a request of its own.
FetchedFile FetchSmall(const std::wstring& url, std::size_t limit);
