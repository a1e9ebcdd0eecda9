#pragma once

#include "LocalTime.h"

#include <optional>
#include <string_view>

// The local time (UTC+8, China Standard Time) that a Daytime reply (RFC 867) gives, for example
// "56721 14-03-05 17:20:05 50 0 0 585.6 UTC(NIST) *" -> 2014-03-06 01:20:05. Fields are read by
// position after the first and second space; `milliseconds` is carried over from the local
// clock. Empty when the reply lacks either part, a field is not two digits, or the date does not
// exist, so that a garbled reply never sets the clock.
std::optional<LocalTime> ChinaTimeFromDaytimeReply(std::string_view reply, int milliseconds);
