#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The product's number at the statistics service; as a feature number it stands for a start.
constexpr int kSoftwareId = 182;

// Feature numbers the main window reports.
enum UsageFeature : int {
    kFeatureStart = kSoftwareId,
    kFeatureGuoti = 230,
    kFeatureEventOverlay = 232,
    kFeatureShiju = 233,
    kFeatureQiuku = 234,
    kFeatureRuyao = 238,
};

// Sent when the PC's adapter address cannot be read.
constexpr char kFallbackAdapterAddress[] = "11-11-11-11-11-11";

// The first six bytes as "%02X-%02X-%02X-%02X-%02X-%02X"; the fallback when there are fewer.
std::string FormatAdapterAddress(const unsigned char* bytes, std::size_t length);

// MD5 as 32 lower-case hex digits over the bytes of a text.
using Md5HexFunction = std::function<std::string(const std::string&)>;

// The check value the statistics service recomputes: MD5 of "182", the adapter address and the
// text the service shares with the program.
std::string ReportCheckValue(const std::string& adapterAddress, const std::string& sharedText,
                             const Md5HexFunction& md5Hex);

// The form body of one report; the start carries no FeaturesID.
std::string ReportBody(int feature, const std::string& adapterAddress,
                       const std::string& checkValue);

// The service accepts a report by answering exactly "1".
bool IsReportAccepted(std::string_view response);
