#pragma once

// Trust for the HTTPS stand-ins: the build's test authority, and the shipped certificate bundle,
// which must not hold it (a test that trusts the authority through the bundle proves nothing about
// the program's own trust settings).

#include <string>

// The test authority's PEM file as a Windows path.
std::wstring TestAuthorityFile();

// Copies the shipped "ca-bundle.crt" to `path`; false on failure or when it holds the test
// authority.
bool CopyBundleWithoutTestAuthority(const std::wstring& path);
