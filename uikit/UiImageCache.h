#pragma once

// The pictures of one window by name, each read and decoded once.
//
// Pictures from disk (absolute paths: screenshots, avatars) can be many and large. Once the
// window starts background decoding, the first request for such a picture at a drawn size queues
// it for a worker that decodes it straight to that size; until it is ready the picture is
// "pending" and draws nothing, and when it is ready the window is asked to repaint. Only the
// small decoded copy is kept.
//
// A missing or unreadable picture is remembered too, so that it is not read again for every
// paint; a picture from disk, though, is read again once its file appears or changes (an avatar
// fetched after a first attempt failed).

#include <windows.h>

#include <map>
#include <memory>
#include <string>

struct UiImage;
class UiThumbnailDecoder;
class WindowQueue;

class UiImageCache {
  public:
    UiImageCache();
    ~UiImageCache();
    UiImageCache(const UiImageCache&) = delete;
    UiImageCache& operator=(const UiImageCache&) = delete;

    // A picture by resource name or absolute path, decoded now if need be; null when missing or
    // unreadable.
    std::shared_ptr<UiImage> Get(const std::wstring& name);
    // For drawing at `width` x `height`: as Get, except that a picture from disk is decoded to
    // that size, and in the background while background decoding runs (null until it is ready).
    std::shared_ptr<UiImage> GetForDrawing(const std::wstring& name, int width, int height);
    // Queued for the background and not decoded yet.
    bool IsPending(const std::wstring& name) const;

    // Background decoding for `window`: the pictures arrive through the window's queue, and
    // the window repaints as each is stored. StopBackgroundDecoding runs while the window is
    // destroyed.
    void StartBackgroundDecoding(HWND window, std::shared_ptr<WindowQueue> queue);
    void StopBackgroundDecoding();

  private:
    // What a file looked like just before its picture was read from it.
    struct FileStamp {
        bool present = false;
        ULONGLONG size = 0;
        ULONGLONG lastWrite = 0;
        bool operator==(const FileStamp& other) const
        {
            return present == other.present && size == other.size && lastWrite == other.lastWrite;
        }
    };
    static FileStamp StampOf(const std::wstring& path);

    // The remembered picture (null for a miss), unless it is a miss of a file that changed since.
    const std::shared_ptr<UiImage>* Remembered(const std::wstring& name);
    void Remember(const std::wstring& name, std::shared_ptr<UiImage> image, FileStamp stamp);

    std::map<std::wstring, std::shared_ptr<UiImage>> m_images;
    std::map<std::wstring, FileStamp> m_missedFiles;
    // Queued for the background, with the file's stamp at the request.
    std::map<std::wstring, FileStamp> m_pending;
    std::unique_ptr<UiThumbnailDecoder> m_decoder;
};
