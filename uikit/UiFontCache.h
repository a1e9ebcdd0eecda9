#pragma once

// The fonts of one window by id, as the layout's Font elements name them. A face that is not
// installed falls back to an installed Chinese face. Sizes are in layout units; the fonts are made
// at the window's scale.

#include "DpiScale.h"
#include "Handles.h"

#include <string>
#include <vector>

class UiFontCache {
  public:
    UiFontCache() = default;
    UiFontCache(const UiFontCache&) = delete;
    UiFontCache& operator=(const UiFontCache&) = delete;

    // Replaces a font of the same id. The first font added is the default until one says it is.
    void Add(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
             bool makeDefault);
    // Makes every font again at this scale (handles given out before are no longer valid).
    void SetScale(const DpiScale& scale);
    // The font of that id, else the default font.
    HFONT Get(int id);
    // The default font; the kit's own (12 pixels, a Chinese face) when none was added.
    HFONT Default();
    // The line height of the font as drawn in the window (in its pixels), measured once per font.
    int Height(HFONT font, HWND window);

  private:
    struct Entry {
        int id;
        std::wstring face;
        int size;
        bool bold, underline, italic;
        GdiFont font;
        int height;
    };

    std::vector<Entry> m_fonts;
    int m_defaultId = -1;
    GdiFont m_kitDefault;
    DpiScale m_scale;
};
