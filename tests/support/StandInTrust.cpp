/*
 * Finds the test authority's PEM file and copies the shipped bundle to a new place only after a
 * text search shows that the authority's certificate is not in it.
 */
#include "StandInTrust.h"

#include "DevServer.h"
#include "Files.h"

std::wstring TestAuthorityFile()
{
    return FromUnixPath(ORVANE_DEVSERVER_TLS_DIR "/ca.pem");
}

bool CopyBundleWithoutTestAuthority(const std::wstring& path)
{
    const std::string bundle = ReadFileBytes(TestProgramFolder() + L"\\ca-bundle.crt");
    const std::string authority = ReadFileBytes(TestAuthorityFile());
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::string end = "-----END CERTIFICATE-----";
    const std::size_t first = authority.find(begin);
    const std::size_t last = authority.find(end);
    // Checked first because an empty bundle would pass the search below.
    if (bundle.empty() || first == std::string::npos || last == std::string::npos)
        return false;
    // Cuts from BEGIN through END, so text around the block doesn't count.
    const std::string block = authority.substr(first, last + end.size() - first);
    return bundle.find(block) == std::string::npos && WriteFileBytes(path, bundle);
}
