/*
 * Checks reading a whole file into a string: large, empty, missing, over a size limit, and still
 * open for writing. The return value tells success from failure, since an empty string can mean
 * either an empty file or a failed read. Strings that already hold text show that old content does
 * not survive a call.
 */
#include "Files.h"
#include "Handles.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

TEST(ReadWholeFile, ReadsEveryByteAcrossManyChunks)
{
    TempFolder temp;
    std::string content;
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once.
    for (int i = 0; i < 200000; ++i)
        content += static_cast<char>(i * 7 % 256); // zero bytes and high bytes included
    ASSERT_TRUE(WriteFileBytes(temp / L"big.bin", content));
    std::string bytes = "left over";
    ASSERT_TRUE(ReadWholeFile(temp / L"big.bin", bytes));
    EXPECT_EQ(bytes, content);

    ASSERT_TRUE(WriteFileBytes(temp / L"empty.bin", ""));
    EXPECT_TRUE(ReadWholeFile(temp / L"empty.bin", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(ReadWholeFile, AMissingFileFailsWithItsReason)
{
    TempFolder temp;
    std::string bytes = "left over";
    EXPECT_FALSE(ReadWholeFile(temp / L"missing.ini", bytes));
    // Read before another file call can replace the thread's error code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadWholeFile(temp.Path(), bytes)); // a folder is no file
}

TEST(ReadWholeFile, RefusesAFileOverTheLimit)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"file.bin", std::string(100, 'x')));
    std::string bytes;
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99, with nothing
    // handed over from the file.
    EXPECT_TRUE(ReadWholeFile(temp / L"file.bin", bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
    EXPECT_FALSE(ReadWholeFile(temp / L"file.bin", bytes, 99));
    EXPECT_TRUE(bytes.empty());
}

TEST(ReadWholeFile, ReadsAFileAnotherWriterHoldsOpen)
{
    // The updater reads its log while the download may still be writing it.
    TempFolder temp;
    const std::wstring path = temp / L"log.txt";
    // Sharing has to agree both ways: this handle lets others read, and the reader must in turn
    // allow writing, or Windows refuses to open the file while the writer holds it.
    UniqueHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writer.Get(), "line\n", 5, &written, nullptr));
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "line\n");
}
