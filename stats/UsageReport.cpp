/*
 * Builds the texts of a usage report and judges the answer, with no network access of its own. The
 * formatted address goes into both the check value and the body, so it has to be the same text in
 * both.
 */
#include "UsageReport.h"

#include <cstdio>

std::string FormatAdapterAddress(const unsigned char* bytes, std::size_t length)
{
    if (!bytes || length < 6)
        return kFallbackAdapterAddress;
    // Twelve digits, five dashes and the terminator: 12 + 5 + 1 = 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return text;
}

std::string ReportCheckValue(const std::string& adapterAddress, const std::string& sharedText,
                             const Md5HexFunction& md5Hex)
{
    return md5Hex(std::to_string(kSoftwareId) + adapterAddress + sharedText);
}

std::string ReportBody(int feature, const std::string& adapterAddress,
                       const std::string& checkValue)
{
    std::string body = "&SoftwareID=" + std::to_string(kSoftwareId);
    // Feature 230 adds "&FeaturesID=230"; 182, the start, adds nothing.
    if (feature != kFeatureStart)
        body += "&FeaturesID=" + std::to_string(feature);
    return body + "&macAdd=" + adapterAddress + "&chk=" + checkValue;
}

bool IsReportAccepted(std::string_view response)
{
    return response == "1";
}
