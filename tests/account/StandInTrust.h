#pragma once

// Trust for the HTTPS stand-ins: the build's test authority, and a copy of the shipped bundle
// that is sure not to hold it (the host store, and with it a freshly configured bundle, may).

#include <string>

// The test authority's PEM file as a Windows path.
std::wstring TestAuthorityFile();

// Writes the shipped "ca-bundle.crt" without the test authority to `path`; false on failure.
bool WriteBundleWithoutTestAuthority(const std::wstring& path);
