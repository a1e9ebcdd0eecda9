#pragma once

// A release key pair made for one test, as the release tool makes one: signs what the test
// publishes, and names its public half as the deployment setting does.

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

class TestReleaseKey {
  public:
    TestReleaseKey()
    {
        if (sodium_init() < 0 || crypto_sign_keypair(m_public, m_secret) != 0)
            ADD_FAILURE() << "no key pair";
    }

    // Base64 of the public half: UpdatePublicKey.
    std::string PublicBase64() const
    {
        char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES,
                                            sodium_base64_VARIANT_ORIGINAL)];
        return sodium_bin2base64(text, sizeof text, m_public, sizeof m_public,
                                 sodium_base64_VARIANT_ORIGINAL);
    }

    // The raw 64-byte detached signature of `message`.
    std::string Sign(const std::string& message) const
    {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             m_secret);
        return signature;
    }

  private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};
