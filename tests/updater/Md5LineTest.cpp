/*
 * Checks how Md5ManifestText turns the recorded outcome of each hashing step into manifest text,
 * using Md5Steps values built by hand, so no file or crypto provider is involved.
 */
#include "Md5Line.h"

#include <gtest/gtest.h>

namespace {

const std::vector<unsigned char> kEmptyDigest = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                                 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};

} // namespace

TEST(Md5ManifestText, WritesTheDigestOrTheWordsOfEveryFailedStep)
{
    Md5Steps digest;
    digest.digest = kEmptyDigest;

    // Although a digest is set here, the expected text is the single word for the failed open,
    // with nothing after it.
    Md5Steps unopened;
    unopened.opened = false;
    unopened.digest = kEmptyDigest;

    // Without a provider every later crypto step fails too; the file is still read.
    Md5Steps noProvider;
    noProvider.contextAcquired = false;
    noProvider.hashCreated = false;
    noProvider.contentHashed = false;
    noProvider.lengthRead = false;

    // The failed size query and the failed read each add a line, yet the digest still follows
    // because no crypto step failed.
    Md5Steps unreadable;
    unreadable.sizeRead = false;
    unreadable.contentRead = false;
    unreadable.digest = kEmptyDigest;

    const struct {
        const char* what;
        Md5Steps steps;
        const char* text;
    } cases[] = {
        {"digest", digest, "d41d8cd98f00b204e9800998ecf8427e\n"},
        {"not opened", unopened, "CalculateMd5Worry\n"},
        {"no provider", noProvider,
         "CryptAcquireContextWorry\nCryptCreateHashWorry\nCryptHashDataWorry\nGetLengthWorry\n"},
        {"unreadable", unreadable,
         "GetFileSizeWorry\nReadFileWorry\nd41d8cd98f00b204e9800998ecf8427e\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5ManifestText(c.steps), c.text) << c.what;
}
