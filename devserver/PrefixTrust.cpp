// Trusts the stand-ins' test authority in the root store of the Wine prefix this runs in, and
// nowhere else: WinHTTP under Wine takes its trust from that store (measured), so the machine's
// own store stays untouched. An earlier authority of the build folder stays there: under Wine 8,
// once one is deleted, WinHTTP no longer finds a new one of the same name (measured).
//
//   prefix_trust CA.pem
//
// On Windows the same call would trust the authority machine-wide, so it refuses to run there.
#include "Handles.h"
#include "SystemCalls.h"
#include "WholeFile.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return CertCloseStore(h, 0) != FALSE; }
};
using CertStore = UniqueResource<CertStoreTraits>;

struct CertContextTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return CertFreeCertificateContext(h) != FALSE; }
};
using CertContext = UniqueResource<CertContextTraits>;

// The DER bytes of the first certificate of a PEM file; empty when there is none.
std::vector<BYTE> FirstCertificate(const std::string& pem)
{
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return {};
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return {};
    der.resize(size);
    return der;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefix_trust CA.pem\n");
        return 2;
    }
    if (!RunningUnderWine()) {
        std::fprintf(stderr, "prefix_trust: not under Wine; refusing to trust a test authority in "
                             "this machine's own root store\n");
        return 1;
    }
    std::string pem;
    if (!ReadWholeFile(argv[1], pem, 1 << 20)) {
        std::fprintf(stderr, "prefix_trust: cannot read %ls\n", argv[1]);
        return 1;
    }
    const std::vector<BYTE> der = FirstCertificate(pem);
    CertContext authority{CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                       static_cast<DWORD>(der.size()))};
    if (!authority) {
        std::fprintf(stderr, "prefix_trust: no certificate in %ls\n", argv[1]);
        return 1;
    }
    // HKLM\Software\Microsoft\SystemCertificates\Root of this prefix.
    CertStore root{
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT")};
    if (!root) {
        std::fprintf(stderr, "prefix_trust: cannot open the root store (error %lu)\n",
                     GetLastError());
        return 1;
    }
    if (!CertAddCertificateContextToStore(root.Get(), authority.Get(),
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
        std::fprintf(stderr, "prefix_trust: cannot add the authority (error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::printf("trusted in this Wine prefix's root store: %ls\n", argv[1]);
    return 0;
}
