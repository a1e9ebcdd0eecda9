// Pictures from disk are decoded once, to the size they are drawn at, on a worker: the window
// shows at once and repaints when each picture is ready.
#include "KitTestSupport.h"

#include "Files.h"
#include "Handles.h"
#include "TempFolder.h"
#include "UiImage.h"
#include "UiThumbnailDecoder.h"
#include "WindowQueue.h"

#include <gtest/gtest.h>

#include <oleacc.h>
#include <shlwapi.h>

#include <cstdint>
#include <iterator>
#include <map>

namespace {

// A 24-bit bitmap whose left half is red and right half blue.
std::string TwoColourBitmap(int width, int height)
{
    // With a width of 1920, columns 0 to 959 are red and 960 to 1919 blue; an odd width gives its
    // middle column to blue.
    return BitmapFile(width, height, [width](int x, int) {
        return x < width / 2 ? PixelColour{0xFF, 0, 0} : PixelColour{0, 0, 0xFF};
    });
}

Gdiplus::Color PixelAt(const UiImage& image, int x, int y)
{
    // The position counts in the decoded picture's own pixels, so callers choose it from the drawn
    // size, not from the size in the file.
    Gdiplus::Color color;
    image.bitmap->GetPixel(x, y, &color);
    return color;
}

} // namespace

TEST(Thumbnails, APictureIsDecodedToTheDrawnSizeWhole)
{
    // The picture is 16:9 and the target 3:2, so the result has to take the size asked for, not
    // one that keeps the file's proportions.
    const std::string screenshot = TwoColourBitmap(1920, 1080);
    const std::shared_ptr<UiImage> image = DecodeImageToSize(screenshot, 210, 140);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(210, image->width);
    EXPECT_EQ(140, image->height);
    EXPECT_EQ(210u, image->bitmap->GetWidth());
    // Scaled, not cut: both halves are there.
    EXPECT_EQ(0xFF, PixelAt(*image, 20, 70).GetRed());
    // The colours meet at column 105 of 210. Samples at 20 and 190 lie 85 columns from that edge,
    // where blending by the scaler does not reach, so exact values can be expected.
    EXPECT_EQ(0x00, PixelAt(*image, 20, 70).GetBlue());
    EXPECT_EQ(0xFF, PixelAt(*image, 190, 70).GetBlue());
    EXPECT_EQ(0x00, PixelAt(*image, 190, 70).GetRed());

    // Failure is a null result, both for bytes that are no picture and for a target without width.
    EXPECT_EQ(nullptr, DecodeImageToSize("not a picture", 210, 140));
    EXPECT_EQ(nullptr, DecodeImageToSize(screenshot, 0, 140));
}

TEST(Thumbnails, TheWindowShowsFirstAndGetsItsPicturesFromAWorker)
{
    // Declared before the window, so the folder is removed only after the window object has gone.
    TempFolder folder;
    const std::wstring shot = folder / L"shot.bmp";
    const std::wstring other = folder / L"notes.txt";
    const std::wstring below = folder / L"below.bmp";
    ASSERT_TRUE(WriteFileBytes(shot, TwoColourBitmap(1920, 1080)));
    ASSERT_TRUE(WriteFileBytes(other, "not a picture"));
    ASSERT_TRUE(WriteFileBytes(below, TwoColourBitmap(800, 600)));
    // "below" lies under the visible part of a scrolling list: it is decoded all the same.
    TestWindow window(L"<Window size=\"300,200\"><VerticalLayout name=\"list\" vscrollbar=\"true\">"
                      L"<HorizontalLayout height=\"160\">"
                      L"<CheckBox name=\"shot\" float=\"true\" pos=\"10,10,220,150\"/>"
                      L"<CheckBox name=\"other\" float=\"true\" pos=\"230,10,290,50\"/>"
                      L"</HorizontalLayout><Control height=\"600\"/>"
                      L"<Control name=\"below\" height=\"100\"/></VerticalLayout></Window>");
    // Runs from InitWindow, when the layout's controls must already exist: the results of Find are
    // used unchecked.
    window.onInit = [&](TestWindow& w) {
        w.Find<CControlUI>(L"shot")->SetBkImage(shot.c_str());
        w.Find<CControlUI>(L"other")->SetBkImage(other.c_str());
        w.Find<CControlUI>(L"below")->SetBkImage(below.c_str());
    };
    ASSERT_TRUE(window.CreateShown());
    UiImageCache& images = window.Manager().Images();
    CControlUI* shotControl = window.Find<CControlUI>(L"shot");
    // Pending has to be seen once before the wait for its end below. A picture not yet asked for
    // is not pending either, so that wait could otherwise pass before any work had begun.
    ASSERT_TRUE(PumpUntil([&] { return images.IsPending(shot); }));
    EXPECT_NE(0, shotControl->AccessibleState() & STATE_SYSTEM_BUSY);

    ASSERT_TRUE(PumpUntil(
        [&] {
            return !images.IsPending(shot) && !images.IsPending(other) && !images.IsPending(below);
        },
        20000));
    EXPECT_EQ(0, shotControl->AccessibleState() & STATE_SYSTEM_BUSY);
    // Kept at the size it is drawn at, and only that.
    const std::shared_ptr<UiImage> thumbnail = images.Get(shot);
    ASSERT_NE(nullptr, thumbnail);
    // The size comes from the control's pos: 220 - 10 = 210 wide and 150 - 10 = 140 high.
    EXPECT_EQ(210, thumbnail->width);
    EXPECT_EQ(140, thumbnail->height);
    EXPECT_EQ(nullptr, images.Get(other)); // a file that is no picture stays empty
    const std::shared_ptr<UiImage> belowImage = images.Get(below);
    ASSERT_NE(nullptr, belowImage);
    // The row of 160 and the spacer of 600 put this control 760 down in a window 200 high. Its
    // picture still gets the control's height of 100, not the 600 of the file.
    EXPECT_EQ(100, belowImage->height);
    DestroyWindow(window.GetHWND());
}

// Works on a cache that belongs to no window. A miss is remembered, but the file turning up, or
// getting other content, makes the next request read it again.
TEST(Thumbnails, AMissedPictureIsReadAgainOnlyOnceItsFileChanges)
{
    TempFolder folder;
    const std::wstring avatar = folder / L"myhead_demo.jpg";
    const std::wstring notes = folder / L"notes.txt";
    UiImageCache images;
    EXPECT_EQ(nullptr, images.GetForDrawing(avatar, 60, 60));
    EXPECT_EQ(nullptr, images.Get(avatar));
    ASSERT_TRUE(WriteFileBytes(avatar, TwoColourBitmap(120, 120)));
    // Without a window the picture comes back from the call itself, so nothing has to be pumped
    // here.
    const std::shared_ptr<UiImage> fetched = images.GetForDrawing(avatar, 60, 60);
    ASSERT_NE(nullptr, fetched);
    EXPECT_EQ(60, fetched->width);
    // This compares pointers: Get must hand out the very object decoded for drawing, not a second
    // copy at full size.
    EXPECT_EQ(fetched, images.Get(avatar)); // read once, then remembered

    ASSERT_TRUE(WriteFileBytes(notes, "not a picture"));
    EXPECT_EQ(nullptr, images.Get(notes));
    EXPECT_EQ(nullptr, images.Get(notes));
    // The file grows from 13 bytes to at least 4800 bytes of pixels (40 x 40 x 3), so it differs
    // in length as well as in content.
    ASSERT_TRUE(WriteFileBytes(notes, TwoColourBitmap(40, 40)));
    EXPECT_NE(nullptr, images.Get(notes));
}

TEST(Thumbnails, AWindowShowsAPictureWhoseFileCameAfterItWasMissed)
{
    TempFolder folder;
    const std::wstring avatar = folder / L"myhead_demo.jpg";
    TestWindow window(L"<Window size=\"200,120\"><VerticalLayout>"
                      L"<Control name=\"head\" float=\"true\" pos=\"10,10,70,70\"/>"
                      L"</VerticalLayout></Window>");
    window.onInit = [&](TestWindow& w) { w.Find<CControlUI>(L"head")->SetBkImage(avatar.c_str()); };
    ASSERT_TRUE(window.CreateShown());
    UiImageCache& images = window.Manager().Images();
    CControlUI* head = window.Find<CControlUI>(L"head");
    // The first attempt: missed on the worker and remembered as missing, so that asking again
    // queues nothing.
    const auto missRemembered = [&] {
        // Both halves are needed: the result is also null while a decode is running, and nothing
        // is pending before the first request. GetForDrawing goes first because it may queue a
        // request, which IsPending then sees.
        return images.GetForDrawing(avatar, 60, 60) == nullptr && !images.IsPending(avatar);
    };
    ASSERT_TRUE(PumpUntil(missRemembered, 20000));
    PumpPending();
    // Asking once more is the real check. Had the miss been forgotten, this call would queue a new
    // request and the picture would be pending again.
    EXPECT_TRUE(missRemembered());

    // The second attempt fetched the file; the window is told the same picture again.
    ASSERT_TRUE(WriteFileBytes(avatar, TwoColourBitmap(120, 120)));
    head->SetBkImage(avatar.c_str());
    // The size asked for matches the control, 70 - 10 = 60 each way, so this polling does not ask
    // for a picture of another size than the window draws.
    ASSERT_TRUE(PumpUntil([&] { return images.GetForDrawing(avatar, 60, 60) != nullptr; }, 20000));
    const std::shared_ptr<UiImage> shown = images.Get(avatar);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(60, shown->width);
    DestroyWindow(window.GetHWND());
}

TEST(Thumbnails, AWindowClosedWhileDecodingEndsCleanly)
{
    TempFolder folder;
    std::wstring layout = L"<Window size=\"300,200\"><VerticalLayout>";
    // Twelve large pictures give the worker a backlog, so that the last one is still waiting when
    // the window is closed.
    for (int i = 0; i < 12; ++i) {
        const std::wstring path = folder / (L"shot" + std::to_wstring(i) + L".bmp");
        ASSERT_TRUE(WriteFileBytes(path, TwoColourBitmap(1920, 1080)));
        layout += L"<Control height=\"20\" bkimage=\"" + path + L"\"/>";
    }
    layout += L"</VerticalLayout></Window>";
    // On the heap, because the object has to outlive its window and then be deleted at a chosen
    // point. No onFinal hook is set, so the final message does not delete it.
    auto* window = new TestWindow(layout);
    ASSERT_TRUE(window->CreateShown());
    UiImageCache& images = window->Manager().Images();
    ASSERT_TRUE(PumpUntil([&] { return images.IsPending(folder / L"shot11.bmp"); }));
    DestroyWindow(window->GetHWND());
    // Destroying the window is enough to drop its waiting requests. The cache is part of the
    // window object, so this has to be read before the delete.
    EXPECT_FALSE(images.IsPending(folder / L"shot11.bmp"));
    // The worker is stopped and joined with the window's object; nothing reaches it afterwards.
    delete window;
    // Gives any message still queued its chance to be dispatched now that the object is gone.
    PumpPending();
}

TEST(Thumbnails, OnlyPngJpegBmpAndGifByTheirFirstBytesAndEveryRequestIsAnswered)
{
    // A TIFF that the system decodes: only the format rule keeps it out.
    const std::string tiff = TiffFile(64, 40, {0x20, 0xE0, 0x20});
    {
        // GDI+ has to be running before the test uses it directly.
        ASSERT_TRUE(EnsureGdiplus());
        ComPtr<IStream> stream;
        *stream.Put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(tiff.data()),
                                          static_cast<UINT>(tiff.size()));
        ASSERT_TRUE(stream);
        // FromStream can return an object even when decoding failed, hence the status check below.
        // GDI+ needs the stream for as long as the bitmap lives; declared later, the bitmap is
        // destroyed first.
        std::unique_ptr<Gdiplus::Bitmap> system(Gdiplus::Bitmap::FromStream(stream.Get()));
        ASSERT_TRUE(system && system->GetLastStatus() == Gdiplus::Ok);
        ASSERT_EQ(64u, system->GetWidth());
    }
    EXPECT_EQ(nullptr, DecodeImageToSize(tiff, 210, 140));
    EXPECT_EQ(nullptr, DecodeImage(tiff, 0));

    TempFolder folder;
    struct Tile {
        std::wstring name;
        std::string bytes;
        // Whether a picture is expected; a tile without one must still be answered, with null.
        bool filled;
    };
    // The good picture comes last on purpose: it is filled only if the worker carries on after a
    // wrong format, 50 MB of junk, an unreadable file and a bare PNG signature.
    const Tile tiles[] = {
        {L"tiff.jpg", tiff, false},
        {L"video.jpg", std::string(50u << 20, 'v'), false},
        {L"locked.bmp", TwoColourBitmap(64, 40), false},
        {L"cut.png", std::string("\x89PNG\r\n\x1A\n", 8), false},
        {L"last.bmp", TwoColourBitmap(64, 40), true},
    };
    for (const Tile& tile : tiles)
        ASSERT_TRUE(WriteFileBytes(folder / tile.name, tile.bytes));
    // Open without sharing: cannot be read at all.
    UniqueHandle locked(CreateFileW((folder / L"locked.bmp").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle stays open until the test ends, so the decoder meets the lock whenever it gets to
    // this file. It is closed before the folder is removed.
    ASSERT_TRUE(locked);

    // The window's side is this thread, draining the queue itself.
    auto queue = std::make_shared<WindowQueue>([] { return true; });
    // Declared before the decoder, whose callback refers to it, and so destroyed after it. The
    // callback runs inside Drain on this thread, so the map needs no lock.
    std::map<std::wstring, std::shared_ptr<UiImage>> delivered;
    UiThumbnailDecoder decoder(queue,
                               [&](const std::wstring& path, std::shared_ptr<UiImage> image) {
                                   delivered[path] = std::move(image);
                               });
    for (const Tile& tile : tiles)
        decoder.Request(folder / tile.name, 210, 140);
    const DWORD start = GetTickCount();
    // A null answer also adds its path to the map, so the size counts answers rather than
    // pictures. The unsigned subtraction stays right when the tick count wraps around.
    while (delivered.size() < std::size(tiles) && GetTickCount() - start < 20000) {
        queue->Drain();
        Sleep(10);
    }
    // Has to stop the test before the loop below: operator[] adds a null entry for a missing path,
    // so an unanswered request would look like a correctly refused picture.
    ASSERT_EQ(std::size(tiles), delivered.size());
    for (const Tile& tile : tiles)
        EXPECT_EQ(tile.filled, delivered[folder / tile.name] != nullptr)
            << std::string(tile.name.begin(), tile.name.end());
}
