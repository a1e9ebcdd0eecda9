/*
 * Exercises FetchText, FetchFile and PostText against a local DevServer that serves a temporary
 * folder as "files" and "files_tls". A test puts a file into that folder or sets a fault for a
 * path, makes the call, and then checks the returned text, the target file or the requests the
 * server recorded. The trust settings pair a CA bundle that lacks the test authority with the
 * authority's own file, so leaving out the second makes the server untrusted.
 */
#include "HttpClient.h"

#include "DevServer.h"
#include "Files.h"
#include "StandInTrust.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Keeps just the low part of each character, which is enough for the ASCII URLs it is given.
std::string Narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

class HttpStandIn : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Started()) << m_server.Error();
        ASSERT_TRUE(CopyBundleWithoutTestAuthority(m_local / L"ca-bundle.crt"));
        m_trust = HttpTrust{m_local / L"ca-bundle.crt", TestAuthorityFile()};
    }

    std::string Url(const char* path, const char* service = "files_tls") const
    {
        return Narrow(m_server.Url(service)) + path;
    }

    // Declared before m_server, which takes its path on construction; members go in reverse order,
    // so the server ends before its folder is removed.
    TempFolder m_served;
    TempFolder m_local;
    HttpTrust m_trust;
    CurlLibrary m_library{CurlLibrary::Failure::Report};
    DevServer m_server{m_served.Path(), {"files", "files_tls"}};
};

TEST_F(HttpStandIn, FetchTextGivesBodyAndHeadersInTheAnsiCodePage)
{
    if (GetACP() != 936)
        GTEST_SKIP() << "the test harness runs Wine with the Chinese code page";
    // Six UTF-8 bytes arrive and four GBK bytes come out, while Content-Length still says 6: the
    // body is converted, the headers describe what was sent.
    ASSERT_TRUE(WriteFileBytes(m_served / L"zh.txt", "\xE7\x99\xBB\xE5\xBD\x95")); // 登录, UTF-8
    const FetchedText fetched = FetchText(Url("/zh.txt"), m_trust);
    EXPECT_EQ(fetched.body, "\xB5\xC7\xC2\xBC");
    EXPECT_EQ(fetched.headers.rfind("HTTP/1.1 200", 0), 0u) << fetched.headers;
    EXPECT_NE(fetched.headers.find("Content-Length: 6\r\n"), std::string::npos) << fetched.headers;
}

TEST_F(HttpStandIn, FetchTextEmptiesAPartThatDoesNotFitItsArea)
{
    // The two sizes sit on either side of the limit: 4095 bytes fit, 4096 do not. A body that is
    // too long comes back empty instead of cut, and the headers, which have their own area,
    // survive.
    ASSERT_TRUE(WriteFileBytes(m_served / L"4095.txt", std::string(4095, 'a')));
    ASSERT_TRUE(WriteFileBytes(m_served / L"4096.txt", std::string(4096, 'a')));
    EXPECT_EQ(FetchText(Url("/4095.txt"), m_trust).body.size(), 4095u);
    const FetchedText tooLong = FetchText(Url("/4096.txt"), m_trust);
    EXPECT_EQ(tooLong.body, "");
    EXPECT_NE(tooLong.headers, "");
}

TEST_F(HttpStandIn, FetchTextFailsOnUntrustedCertificatesAndTimesOut)
{
    ASSERT_TRUE(WriteFileBytes(m_served / L"a.txt", "text"));
    const HttpTrust bundleOnly{m_trust.caBundle, std::wstring()};
    EXPECT_EQ(FetchText(Url("/a.txt"), bundleOnly).body, "");
    EXPECT_EQ(FetchText(Url("/a.txt"), m_trust).body, "text");

    // The answer is held back for five seconds and the call may take one; the headers must then be
    // empty as well.
    ASSERT_TRUE(m_server.SetFault("/a.txt", R"("stall": 5)", "files_tls"));
    const FetchedText late = FetchText(Url("/a.txt"), m_trust, 1);
    EXPECT_EQ(late.body, "");
    EXPECT_EQ(late.headers, "");
}

TEST_F(HttpStandIn, FetchFileReplacesTheFileOnlyWithACompleteDownload)
{
    const std::string picture(5000, 'p');
    ASSERT_TRUE(WriteFileBytes(m_served / L"pic.jpg", picture));
    const std::wstring target = m_local / L"myhead_x.jpg";
    ASSERT_TRUE(WriteFileBytes(target, "old"));

    // Three ways to fail: an error status, a connection dropped after 1000 of 5000 bytes, and a
    // stall beyond the one-second limit. Each must leave the old file untouched and no partial
    // file beside it.
    for (const char* rule : {R"("status": 404)", R"("drop_after": 1000)", R"("stall": 5)"}) {
        ASSERT_TRUE(m_server.SetFault("/pic.jpg", rule, "files"));
        EXPECT_FALSE(FetchFile(Url("/pic.jpg", "files"), target, m_trust, 1)) << rule;
        EXPECT_EQ(ReadFileBytes(target), "old") << rule;
        EXPECT_FALSE(FileExists(target + L".part")) << rule;
    }
    // Lifts the fault, so the same URL and target now succeed.
    ASSERT_TRUE(m_server.SetFault("/pic.jpg", R"("clear": true)", "files"));
    EXPECT_TRUE(FetchFile(Url("/pic.jpg", "files"), target, m_trust));
    EXPECT_EQ(ReadFileBytes(target), picture);
    const auto requests = m_server.Requests("files");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Header("User-Agent"), "Mozilla/5.0");
}

TEST_F(HttpStandIn, FetchFileIntoAMissingFolderAsksForNothing)
{
    // The picture does exist on the server, so only the missing target folder can cause the
    // failure; the empty request list shows that the target is tried before anything is sent.
    ASSERT_TRUE(WriteFileBytes(m_served / L"pic.jpg", "p"));
    EXPECT_FALSE(FetchFile(Url("/pic.jpg", "files"), m_local / L"missing\\pic.jpg", m_trust));
    EXPECT_TRUE(m_server.Requests("files").empty());
}

TEST_F(HttpStandIn, PostTextSendsTheFormAndHandsBackTheAnswer)
{
    ASSERT_TRUE(m_server.SetFault("/report", R"("body": "1")", "files"));
    // Old content shows that the answer replaces the string instead of being appended.
    std::string response = "stale";
    EXPECT_EQ(PostText(Url("/report", "files"), "a=1&b=two", m_trust, response), 1u);
    EXPECT_EQ(response, "1");
    EXPECT_EQ(response.c_str()[1], '\0');
    const auto requests = m_server.Requests("files");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Header("Content-Length"), "9");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpStandIn, PostTextSendsNothingWithoutUrlOrBody)
{
    std::string response;
    EXPECT_EQ(PostText(Url("/report", "files"), "", m_trust, response), 0u);
    EXPECT_EQ(PostText("", "a=1", m_trust, response), 0u);
    EXPECT_TRUE(m_server.Requests("files").empty());
}

TEST_F(HttpStandIn, PostTextGivesUpAfterThreeSeconds)
{
    // No limit is passed here: the six-second stall has to run into the limit PostText brings
    // itself.
    ASSERT_TRUE(m_server.SetFault("/report", R"("body": "1", "stall": 6)", "files"));
    std::string response;
    EXPECT_EQ(PostText(Url("/report", "files"), "a=1", m_trust, response), 0u);
    EXPECT_EQ(response, "");
}

} // namespace
