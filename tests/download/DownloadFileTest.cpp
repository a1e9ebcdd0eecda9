/*
 * Drives the downloader and the HTTP request class against a local server, checking what the
 * server received as well as what ends up on disk. The fixture serves files from one temporary
 * folder and downloads into another. A body goes first into the target's name plus ".tmp" and is
 * moved over the target once it is complete; the result code tells at which step a download
 * stopped. SetFault makes the server misbehave for one path, and Reset empties the list of
 * recorded requests between the rounds of a loop.
 */
#include "DownloadFile.h"
#include "HttpRequest.h"

#include "DevServer.h"
#include "Files.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Every offset of the body is recognisable, so a misplaced range shows.
std::string PatternBytes(size_t size)
{
    // Multiplying by 7 alone would repeat after 256 bytes; adding i / 251 shifts the pattern. Byte
    // 256 is (1792 + 1) & 0xFF = 1 where byte 0 is 0, and byte 40960, the start of a second full
    // read, is 163.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

const std::string kBody = PatternBytes(200000); // several 40960-byte reads

// Compares file contents without printing megabytes when they differ.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    // Stops at the first difference or at the end of the shorter text, so "abc" against "abcd"
    // reports byte 3.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                       << ", first difference at byte " << at;
}

// Makes `path` a link to the null device: writes to it succeed, but its flush to disk is refused,
// as by a disk that cannot keep what it was given. `ln` runs as a Linux program, which Wine gives
// no handle to wait on, so this waits for the link to appear.
bool LinkToNullDevice(const std::wstring& path)
{
    const std::string unixPath = UnixPath(path);
    if (unixPath.empty())
        return false;
    if (!StartHostProgram("/usr/bin/ln", {"-s", "/dev/null", unixPath}))
        return false;
    // Wine reports no attributes for a device, but lists it.
    for (int waited = 0; waited < 10000; waited += 10) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(path.c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            return true;
        }
        // With 10 ms a round, the link gets about ten seconds to appear before the helper gives
        // up.
        Sleep(10);
    }
    return false;
}

// SetUp fills the served folder before a test sends its first request. The server is a member and
// so already constructed by then; SetUp just checks that it started.
class DownloadFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFileBytes(served / L"file.bin", kBody));
        ASSERT_TRUE(WriteFileBytes(served / L"empty.bin", ""));
        // The space in the name gives the URL escaping something to do.
        ASSERT_TRUE(CreateDirectoryW((served / L"sub folder").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(served / L"sub folder\\a.txt", "hello"));
        ASSERT_TRUE(server.Started()) << server.Error();
    }

    std::wstring Url(const std::wstring& path, const char* service = "files") const
    {
        return server.Url(service) + path;
    }

    // The order of these members matters: target needs local, temporary needs target and the
    // server needs served. Destruction runs backwards, so the server goes before the folder it
    // serves.
    TempFolder served;
    TempFolder local;
    std::wstring target = local / L"file.bin";
    std::wstring temporary = target + L".tmp";
    DevServer server{served.Path(), {"files", "files_tls"}};
};

TEST_F(DownloadFileTest, CompleteDownloadLandsInTheTargetWithTheFixedRequestHeaders)
{
    // The two null pointers mean no progress callback and no user data; the last argument turns
    // resuming off.
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false), DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(target), kBody));
    EXPECT_FALSE(FileExists(temporary));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/file.bin");
    EXPECT_EQ(requests[0].Header("User-Agent"), "TavrinDownload");
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    EXPECT_FALSE(requests[0].HasHeader("Range"));
}

TEST_F(DownloadFileTest, ProgressIsReportedAfterEveryReadEndingWithAnEmptyOne)
{
    std::vector<DownloadProgress> calls;
    // The callback captures nothing and reaches the vector through the user pointer. It stores a
    // copy of the report, so the checks after the download do not depend on the pointer it was
    // given.
    auto record = [](DownloadProgress* progress, void* user) {
        static_cast<std::vector<DownloadProgress>*>(user)->push_back(*progress);
    };
    ASSERT_EQ(DownloadFile(Url(L"/file.bin"), target, record, &calls, false), DOWNLOAD_OK);

    ASSERT_GE(calls.size(), 2u);
    // Full reads of the 200000 bytes would report 40960 four times, then 36160, then 0. Reads may
    // be shorter, so the test checks the upper limit and that received equals the running sum.
    std::uint32_t sum = 0;
    for (const DownloadProgress& call : calls) {
        EXPECT_EQ(call.total, kBody.size());
        EXPECT_LE(call.last, 40960u);
        sum += call.last;
        EXPECT_EQ(call.received, sum);
    }
    EXPECT_EQ(calls.back().last, 0u);
    EXPECT_EQ(calls.back().received, kBody.size());
}

TEST_F(DownloadFileTest, OthersMayReadAndWriteTheTemporaryFileMeanwhile)
{
    struct Probe {
        std::wstring path;
        int opened = 0;
        int calls = 0;
    } probe{temporary};
    // Opens the temporary file from inside the callback, while the download still holds it. Asking
    // for read and write access succeeds only if the downloader's own handle shares both.
    auto open = [](DownloadProgress*, void* user) {
        auto* p = static_cast<Probe*>(user);
        ++p->calls;
        HANDLE other =
            CreateFileW(p->path.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (other != INVALID_HANDLE_VALUE) {
            ++p->opened;
            CloseHandle(other);
        }
    };
    for (bool resume : {false, true}) {
        // Restarts the counts and sets the path again. The round before has moved its temporary
        // file to the target, so the resuming round begins at byte 0.
        probe = Probe{temporary};
        ASSERT_EQ(DownloadFile(Url(L"/file.bin"), target, open, &probe, resume), DOWNLOAD_OK);
        // More than one call shows that the file was tried in the middle of the download and not
        // just at its end.
        EXPECT_GT(probe.calls, 1);
        EXPECT_EQ(probe.opened, probe.calls) << "resume=" << resume;
    }
}

TEST_F(DownloadFileTest, WithoutFinalizingTheCompleteBodyStaysInTheTemporaryFile)
{
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    // The sixth argument turns the final move off, which leaves the old target in place.
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false, false), DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(temporary), kBody));
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST_F(DownloadFileTest, FinalizingReplacesAnExistingTarget)
{
    ASSERT_TRUE(WriteFileBytes(target, "an older release of the file"));
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false), DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(target), kBody));
    EXPECT_FALSE(FileExists(temporary));
}

TEST_F(DownloadFileTest, ResumeContinuesFromTheSizeOfTheTemporaryFile)
{
    // Leaves the first 70000 bytes as an interrupted download would, so the request must ask for
    // the rest from offset 70000.
    ASSERT_TRUE(WriteFileBytes(temporary, kBody.substr(0, 70000)));
    std::vector<DownloadProgress> calls;
    auto record = [](DownloadProgress* progress, void* user) {
        static_cast<std::vector<DownloadProgress>*>(user)->push_back(*progress);
    };
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, record, &calls, true), DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(target), kBody));
    EXPECT_FALSE(FileExists(temporary));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Range"), "bytes=70000-");
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    // This response's own bytes only: the rest of the file.
    ASSERT_FALSE(calls.empty());
    // 200000 - 70000 = 130000: total and received leave out the bytes that were on disk before.
    EXPECT_EQ(calls.back().total, kBody.size() - 70000);
    EXPECT_EQ(calls.back().received, kBody.size() - 70000);
}

TEST_F(DownloadFileTest, ResumeWithoutATemporaryFileAsksForByteZero)
{
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, true), DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(target), kBody));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A resuming download sends the Range header even when there is nothing to continue, with 0 as
    // the size of the missing file.
    EXPECT_EQ(requests[0].Header("Range"), "bytes=0-");
}

TEST_F(DownloadFileTest, ResumeAnsweredWithTheWholeFileIsRefusedAndKeepsTheTemporaryFile)
{
    // The server now answers with the whole file. Appending that to the 1234 bytes present would
    // give a file of 201234 bytes with a wrong body, so the status has to be checked before
    // anything is written.
    ASSERT_TRUE(server.SetFault("/file.bin", R"("ignore_range": true)"));
    const std::string partial = kBody.substr(0, 1234);
    ASSERT_TRUE(WriteFileBytes(temporary, partial));
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, true),
              DOWNLOAD_ERROR_STATUS);
    // The partial file survives the refusal, so a later resume can still continue from it.
    EXPECT_EQ(ReadFileBytes(temporary), partial);
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadFileTest, AnUnexpectedStatusWritesNothingAndLeavesTheTargetAlone)
{
    // A plain download accepts 200 and a resuming one 206. The third case sends 206 to a plain
    // download, which must be refused although it is a success status.
    struct Case {
        const char* rule;
        const wchar_t* path;
        bool resume;
    } cases[] = {
        {nullptr, L"/missing.bin", false},                            // 404
        {R"("status": 500)", L"/file.bin", false},                    // server error
        {R"("status": 206, "body": "partial")", L"/file.bin", false}, // 206 without resume
        {R"("status": 404)", L"/file.bin", true},                     // 404 when resuming
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rule ? c.rule : "no rule") << " resume=" << c.resume);
        ASSERT_TRUE(server.Reset());
        if (c.rule) {
            ASSERT_TRUE(server.SetFault("/file.bin", c.rule));
        }
        ASSERT_TRUE(WriteFileBytes(target, "current"));
        // Clears what the round before left, so the checks below see the file that this download
        // made.
        DeleteFileW(temporary.c_str());
        EXPECT_EQ(DownloadFile(Url(c.path), target, nullptr, nullptr, c.resume),
                  DOWNLOAD_ERROR_STATUS);
        EXPECT_EQ(ReadFileBytes(target), "current");
        EXPECT_TRUE(FileExists(temporary)); // opened (and emptied) before the request
        EXPECT_EQ(ReadFileBytes(temporary), "");
    }
}

TEST_F(DownloadFileTest, ABodyThatDoesNotMatchItsAnnouncedLengthIsDiscarded)
{
    // The received count must equal the announced one: 50000 of 200000 fails, and so does 200000
    // of 300000. A missing Content-Length reads as 0 and is taken as one byte, so a whole body of
    // 200000 fails as well.
    struct Case {
        const char* rule;
        const wchar_t* path;
    } cases[] = {
        {R"("drop_after": 50000)", L"/file.bin"}, // cut short
        {R"("chunked": true)", L"/file.bin"},     // no Content-Length
        {R"("content_length": "missing")",
         L"/file.bin"}, // no Content-Length, ends with the connection
        {R"("content_length": 300000)", L"/file.bin"}, // announces more than it sends
        {nullptr, L"/empty.bin"},                      // 0 bytes count as 1 announced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rule ? c.rule : "empty file"));
        ASSERT_TRUE(server.Reset());
        if (c.rule) {
            ASSERT_TRUE(server.SetFault("/file.bin", c.rule));
        }
        ASSERT_TRUE(WriteFileBytes(target, "current"));
        EXPECT_EQ(DownloadFile(Url(c.path), target, nullptr, nullptr, false), DOWNLOAD_ERROR_SIZE);
        // Unlike a read that times out, a wrong size deletes the temporary file, so a later resume
        // cannot continue from it.
        EXPECT_FALSE(FileExists(temporary));
        EXPECT_EQ(ReadFileBytes(target), "current");
    }
}

TEST_F(DownloadFileTest, ABodyLongerThanAnnouncedIsRefusedBeforeItIsAllRead)
{
    // Without a length a chunked or endless body must not be written out to the end first.
    const std::string big = PatternBytes(8 << 20);
    // 8 << 20 is 8388608 bytes, over two hundred full reads, so stopping after the first is easy
    // to tell from reading to the end.
    ASSERT_TRUE(WriteFileBytes(served / L"big.bin", big));
    for (const char* rule : {R"("chunked": true)", R"("content_length": "missing")"}) {
        SCOPED_TRACE(rule);
        ASSERT_TRUE(server.Reset());
        ASSERT_TRUE(server.SetFault("/big.bin", rule));
        ASSERT_TRUE(WriteFileBytes(target, "current"));
        // Carries the path into the callback and the observations out of it. The file size has to
        // be taken during the download because the file is gone afterwards.
        struct Seen {
            std::uint32_t received = 0;
            std::uint64_t temporarySize = 0;
            std::wstring temporary;
        } seen;
        seen.temporary = temporary;
        auto record = [](DownloadProgress* progress, void* user) {
            auto* s = static_cast<Seen*>(user);
            s->received = progress->received;
            WIN32_FILE_ATTRIBUTE_DATA data;
            // The low half of the size is enough for a file of 8 MB. The largest value seen is
            // kept, so a later, smaller one cannot hide it.
            if (GetFileAttributesExW(s->temporary.c_str(), GetFileExInfoStandard, &data))
                s->temporarySize = std::max<std::uint64_t>(s->temporarySize, data.nFileSizeLow);
        };
        EXPECT_EQ(DownloadFile(Url(L"/big.bin"), target, record, &seen, false),
                  DOWNLOAD_ERROR_SIZE);
        EXPECT_LE(seen.received, 40960u); // the first read already exceeds the one byte assumed
        EXPECT_LE(seen.temporarySize, 40960u);
        EXPECT_FALSE(FileExists(temporary));
        EXPECT_EQ(ReadFileBytes(target), "current");
    }
}

TEST_F(DownloadFileTest, ABodyThatDoesNotReachTheDiskNeverReplacesTheTarget)
{
    ASSERT_TRUE(WriteFileBytes(target, "current"));
    // The link must exist before the download starts, so that opening the temporary file leads to
    // the null device.
    ASSERT_TRUE(LinkToNullDevice(temporary));
    // The local-file result says the flush was refused before any move was tried (a move of the
    // link would fail as well, with the finalize result).
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false),
              DOWNLOAD_ERROR_LOCALFILE);
    EXPECT_EQ(ReadFileBytes(target), "current");
}

TEST_F(DownloadFileTest, URLsThatCannotBeSplitOrReachedAreRequestErrors)
{
    const std::wstring port = std::to_wstring(server.Port());
    // These two lengths sit on either side of the limit. For the query, "?" and 258 letters make
    // 259 units and are sent, while "?" and 259 letters make 260 and are refused before any
    // request. The 404 for the long path shows that it did reach the server.
    const std::wstring long259(259, L'a');
    const std::wstring long260(260, L'a');
    struct Case {
        std::wstring url;
        int result;
    } cases[] = {
        {L"http://" + long260 + L":" + port + L"/file.bin", DOWNLOAD_ERROR_REQUEST}, // host
        {Url(L"/" + long260.substr(1) + L"a"), DOWNLOAD_ERROR_REQUEST},              // path of 260
        {Url(L"/" + long259.substr(1)), DOWNLOAD_ERROR_STATUS},  // path of 259: sent, 404
        {Url(L"/file.bin?" + long259), DOWNLOAD_ERROR_REQUEST},  // query of 260 with "?"
        {Url(L"/file.bin?" + long259.substr(1)), DOWNLOAD_OK},   // query of 259
        {L"Version/server_version.ini", DOWNLOAD_ERROR_REQUEST}, // no server base
        {L"ftp://127.0.0.1/file.bin", DOWNLOAD_ERROR_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "URL of " << c.url.size() << " units: "
                     << std::string(c.url.begin(),
                                    c.url.begin() + std::min<size_t>(c.url.size(), 60)));
        EXPECT_EQ(DownloadFile(c.url, target, nullptr, nullptr, false), c.result);
    }
}

TEST_F(DownloadFileTest, NamesGoAsUtf8EscapesAndExistingEscapesAreNotEscapedAgain)
{
    // CreateDirectoryW makes one level at a time, so the parent comes first.
    ASSERT_TRUE(CreateDirectoryW((served / L"Tavrin").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((served / L"Tavrin\\GW2").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(served / L"Tavrin\\GW2\\激战2说明.txt", "readme"));
    // This file and the next have a percent sign in their names. "/a%2520b.txt" decodes once to
    // "a%20b.txt"; a client that escaped the sign again would send "%252520" and miss the file.
    ASSERT_TRUE(WriteFileBytes(served / L"100%.txt", "percent"));
    ASSERT_TRUE(WriteFileBytes(served / L"a%20b.txt", "literal escape"));
    // Characters outside ASCII become their UTF-8 bytes, so 激 is sent as %E6%BF%80. The second
    // path mixes ready escapes with plain characters and must arrive in the same form as the
    // first. In a query, "&" and "=" stay as they are.
    struct Case {
        std::wstring path;
        const char* target; // as the server received it
        const char* body;
    } cases[] = {
        {L"/Tavrin/GW2/激战2说明.txt", "/Tavrin/GW2/%E6%BF%80%E6%88%982%E8%AF%B4%E6%98%8E.txt",
         "readme"},
        {L"/Tavrin/GW2/%E6%BF%80%E6%88%982说明.txt",
         "/Tavrin/GW2/%E6%BF%80%E6%88%982%E8%AF%B4%E6%98%8E.txt", "readme"},
        {L"/100%25.txt", "/100%25.txt", "percent"},
        {L"/a%2520b.txt", "/a%2520b.txt", "literal escape"},
        {L"/sub folder/a.txt?v=1&x=2", "/sub%20folder/a.txt?v=1&x=2", "hello"},
        {L"/file.bin?名=激战&p=%25", "/file.bin?%E5%90%8D=%E6%BF%80%E6%88%98&p=%25", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(server.Reset());
        EXPECT_EQ(DownloadFile(Url(c.path), target, nullptr, nullptr, false), DOWNLOAD_OK);
        // A null body in the table stands for kBody.
        EXPECT_TRUE(SameBytes(ReadFileBytes(target), c.body ? c.body : kBody));
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, c.target);
    }
}

TEST_F(DownloadFileTest, AMissingTargetFolderFailsBeforeAnyRequest)
{
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), local / L"no such folder\\file.bin", nullptr, nullptr,
                           false),
              DOWNLOAD_ERROR_LOCALFILE);
    EXPECT_FALSE(FolderExists(local / L"no such folder"));
    // The local file is opened before the server is contacted, so a bad folder costs no request.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadFileTest, AServerThatIsNotThereIsARequestError)
{
    // The control channel closes with the server: a port that was just in use and is free now.
    const std::wstring url =
        L"http://127.0.0.1:" + std::to_wstring(server.Port("files")) + L"/file.bin";
    server.Stop();
    EXPECT_EQ(DownloadFile(url, target, nullptr, nullptr, false), DOWNLOAD_ERROR_REQUEST);
    // The temporary file was already opened when the connection failed, so it is left behind
    // empty.
    EXPECT_EQ(ReadFileBytes(temporary), "");
}

TEST_F(DownloadFileTest, AFailedFinalMoveIsReportedAndKeepsTheCompleteBody)
{
    // A folder in the target's place cannot be replaced by a file.
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false),
              DOWNLOAD_ERROR_FINALIZE);
    EXPECT_TRUE(FolderExists(target));
    // The whole body stays in the temporary file, so a failed move loses nothing that was
    // downloaded.
    EXPECT_TRUE(SameBytes(ReadFileBytes(temporary), kBody));
}

TEST_F(DownloadFileTest, HttpsUsesTlsWithTheCertificateChecked)
{
    EXPECT_EQ(DownloadFile(Url(L"/file.bin", "files_tls"), target, nullptr, nullptr, false),
              DOWNLOAD_OK);
    EXPECT_TRUE(SameBytes(ReadFileBytes(target), kBody));
    ASSERT_EQ(server.Requests("files_tls").size(), 1u);

    // The certificate names localhost, not the address: the check refuses it.
    const std::wstring byAddress =
        L"https://127.0.0.1:" + std::to_wstring(server.Port("files_tls")) + L"/file.bin";
    EXPECT_EQ(DownloadFile(byAddress, local / L"other.bin", nullptr, nullptr, false),
              DOWNLOAD_ERROR_REQUEST);
    // The count is still one: the connection ends during the TLS handshake, before a second
    // request is sent.
    EXPECT_EQ(server.Requests("files_tls").size(), 1u);
}

TEST_F(DownloadFileTest, ABodyThatStallsEndsByTheReceiveTimeOutAsAReadError)
{
    // The server sends 50000 bytes and then pauses for 60 seconds, longer than the client waits
    // for data.
    ASSERT_TRUE(server.SetFault("/file.bin", R"("stall": 60, "stall_after": 50000)"));
    EXPECT_EQ(DownloadFile(Url(L"/file.bin"), target, nullptr, nullptr, false),
              DOWNLOAD_ERROR_READ);
    // What the successful reads delivered stays for a later resume (the failed read's partial
    // buffer is lost inside WinHTTP).
    const std::string kept = ReadFileBytes(temporary);
    EXPECT_GT(kept.size(), 0u);
    // If the first read is full, 40960 bytes are kept and the 9040 that follow are lost with the
    // failed read. The exact split may vary, so the test asks for a correct beginning of at most
    // 50000 bytes.
    EXPECT_LE(kept.size(), 50000u);
    EXPECT_TRUE(SameBytes(kept, kBody.substr(0, kept.size())));
    EXPECT_FALSE(FileExists(target));
}

// Takes over the server and the served files, but calls the request class directly, without the
// downloader's temporary file or size check.
class HttpRequestTest : public DownloadFileTest {};

TEST_F(HttpRequestTest, SendGetReadsStatusLengthAndBody)
{
    CHttpRequest request;
    int status = 0;
    ASSERT_EQ(request.SendGet(Url(L"/file.bin"), status, L""), CHTTP_REQUEST_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(request.GetContentLength(), kBody.size());
    std::string body;
    char buffer[40960];
    // Starts at 1 to enter the loop. A successful read of 0 bytes marks the end of the body,
    // whereas a failed read returns false.
    std::uint32_t count = 1;
    while (count != 0) {
        ASSERT_TRUE(request.Read(buffer, sizeof buffer, count));
        body.append(buffer, count);
    }
    EXPECT_TRUE(SameBytes(body, kBody));
    request.Close();
    // After Close a read fails, which sets it apart from the successful empty read at the end of a
    // body.
    EXPECT_FALSE(request.Read(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].HasHeader("Cache-Control")); // no extra headers asked for
    EXPECT_FALSE(requests[0].HasHeader("Referer"));
}

TEST_F(HttpRequestTest, AMissingContentLengthIsZero)
{
    ASSERT_TRUE(server.SetFault("/file.bin", R"("chunked": true)"));
    CHttpRequest request;
    int status = 0;
    // Extra headers are passed as complete lines, each with its own CR LF.
    ASSERT_EQ(request.SendGet(Url(L"/file.bin"), status, L"Cache-Control: no-cache\r\n"),
              CHTTP_REQUEST_OK);
    // Zero stands for an unknown length here, and the downloader then assumes one byte.
    EXPECT_EQ(request.GetContentLength(), 0u);
    request.Close();
}

TEST_F(HttpRequestTest, EachSendGetStartsAfreshOnTheSameObject)
{
    CHttpRequest request;
    int status = 0;
    // A 404 still counts as a successful request: the return value covers the exchange itself, and
    // the server's verdict is in status.
    ASSERT_EQ(request.SendGet(Url(L"/missing.bin"), status, L""), CHTTP_REQUEST_OK);
    EXPECT_EQ(status, 404);
    // No Close in between: the second request must replace the status and length of the first,
    // here with the 5 bytes of "hello".
    ASSERT_EQ(request.SendGet(Url(L"/sub folder/a.txt"), status, L""), CHTTP_REQUEST_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(request.GetContentLength(), 5u);
    EXPECT_EQ(request.SendGet(L"not a url", status, L""), CHTTP_REQUEST_ERROR_URL);
    request.Close();
    // Close ends the use of the object, so a valid URL now gives the session error and a further
    // request needs a new object.
    EXPECT_EQ(request.SendGet(Url(L"/file.bin"), status, L""), CHTTP_REQUEST_ERROR_SESSION);
}

TEST_F(HttpRequestTest, AServerThatNeverAnswersEndsByTheReceiveTimeOut)
{
    // The server holds its answer back for 60 seconds, so a return within the 30 allowed below
    // must come from the client's own time-out.
    ASSERT_TRUE(server.SetFault("/file.bin", R"("stall": 60)"));
    CHttpRequest request;
    int status = 0;
    // A steady clock, so that a change of the system time cannot distort the measured wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request.SendGet(Url(L"/file.bin"), status, L""), CHTTP_REQUEST_ERROR_RECEIVE);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The 10-second receive time-out, not an immediate failure and not a hang.
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_LT(waited, std::chrono::seconds(30));
    request.Close();
}

} // namespace
