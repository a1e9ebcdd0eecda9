#pragma once

// The pictures of one window by name, each read and decoded once.

#include <map>
#include <memory>
#include <string>

struct UiImage;

class UiImageCache {
  public:
    UiImageCache() = default;
    UiImageCache(const UiImageCache&) = delete;
    UiImageCache& operator=(const UiImageCache&) = delete;

    // A picture by resource name or absolute path; null when missing or unreadable.
    std::shared_ptr<UiImage> Get(const std::wstring& name);

  private:
    std::map<std::wstring, std::shared_ptr<UiImage>> m_images;
};
