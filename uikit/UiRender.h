#pragma once

// Painting of one window update: pictures, borders and translucent colours through GDI+ (alpha,
// scaling), opaque colours through GDI (many times cheaper, the same pixels), text through GDI
// (font substitution works there the same on Windows and under Wine), all clipped to the
// rectangle of the control being painted and of its containers. Callers speak layout units; the
// canvas draws them at the window's scale.

#include "DpiScale.h"
#include "UiImage.h"

#include <memory>
#include <string>

class UiImageCache;

class UiCanvas {
  public:
    // Draws the window pixels of `area` (nothing outside it) into `dc`, whose pixel (0, 0) stands
    // for the window pixel `dcOrigin`.
    UiCanvas(HDC dc, const DpiScale& scale, const RECT& area, POINT dcOrigin);
    ~UiCanvas();
    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;

    // The device context, for drawing of one's own: the background is laid first.
    HDC Dc()
    {
        SettleBackground();
        return m_dc;
    }
    const DpiScale& Scale() const { return m_scale; }
    // The clip in the pixels of the device context.
    const RECT& Clip() const { return m_clip; }

    // Narrows the clip for its lifetime.
    class ClipScope {
      public:
        ClipScope(UiCanvas& canvas, const RECT& rect);
        ~ClipScope();
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;
        bool IsEmpty() const { return IsRectEmpty(&m_canvas.m_clip) != FALSE; }

      private:
        UiCanvas& m_canvas;
        RECT m_saved;
    };

    // Lays `colour` over the whole area before anything else is drawn, unless the first drawing
    // is an opaque fill that covers it all (most often the root's colour): every pixel is then
    // written once, not twice.
    void FillBackground(COLORREF colour);

    void FillColor(const RECT& rect, DWORD argb);
    void DrawBorder(const RECT& rect, DWORD argb, int width);
    // `descriptor` is an image attribute value (plain name or file='...' source='...').
    bool DrawImage(UiImageCache& images, const RECT& rect, const std::wstring& descriptor);
    void DrawText(const RECT& rect, const std::wstring& text, DWORD argb, HFONT font, UINT format);

    // A picture from disk that a control will draw in `rect`: its decoding starts now, before the
    // control is first painted (a control scrolled out of view gets its picture too).
    static void RequestImage(UiImageCache& images, const RECT& rect,
                             const std::wstring& descriptor);
    // The picture is still being decoded in the background.
    static bool IsImagePending(const UiImageCache& images, const std::wstring& descriptor);

  private:
    void ApplyClip();
    void SettleBackground();
    RECT Device(const RECT& layout) const;

    HDC m_dc;
    DpiScale m_scale;
    POINT m_origin;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    RECT m_clip;
    RECT m_background = {0, 0, 0, 0};
    COLORREF m_backgroundColour = 0;
    bool m_backgroundPending = false;
};
