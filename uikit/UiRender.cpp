/*
 * Draws fills, borders, pictures and text for one paint, taking rectangles in layout units and
 * turning them into pixels of the target context through Device. GDI+ and GDI share that context:
 * a GDI step borrows it from the Graphics object with GetHDC and must release it before GDI+ draws
 * again. The background fill is only noted at first; a drawing method settles it just before its
 * own pixels go down, and the destructor settles what is left. The current clip is kept in context
 * pixels, and ClipScope narrows and restores it.
 */
#include "UiRender.h"

#include "AttributeValues.h"
#include "UiImageCache.h"
#include "UiResources.h"

namespace {

// The casts keep the low eight bits of each shift: 0x80FF4020 gives alpha 128, red 255, green 64,
// blue 32.
Gdiplus::Color ToColor(DWORD argb)
{
    return Gdiplus::Color(static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16),
                          static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

Gdiplus::RectF ToRectF(const RECT& rect)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left),
                          static_cast<Gdiplus::REAL>(rect.top),
                          static_cast<Gdiplus::REAL>(rect.right - rect.left),
                          static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
}

// The stock DC brush takes its colour from the context, so there is no brush to create or delete
// for each fill.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// All four edges of `dest` count from the left top corner of `rect`, right and bottom too: {4, 4,
// 20, 20} in a control at {100, 50, 300, 90} gives {104, 54, 120, 70}. The result is not cut to
// `rect`.
RECT DestinationOf(const ImageDescriptor& image, const RECT& rect)
{
    if (!image.hasDest)
        return rect;
    return RECT{rect.left + image.dest.left, rect.top + image.dest.top,
                rect.left + image.dest.right, rect.top + image.dest.bottom};
}

} // namespace

void UiCanvas::RequestImage(UiImageCache& images, const RECT& rect, const std::wstring& descriptor)
{
    // Every layout passes here: skin pictures (no drive, no share) are left alone cheaply.
    if (descriptor.find(L':') == std::wstring::npos &&
        descriptor.find(L"\\\\") == std::wstring::npos)
        return;
    ImageDescriptor image;
    if (!ParseImageDescriptor(UiResources::ToUtf8(descriptor), image) || image.IsEmpty())
        return;
    const std::wstring file = UiResources::FromUtf8(image.file);
    if (!UiResources::IsAbsolutePath(file))
        return; // skin pictures are small and decoded when first drawn
    // The size is in layout units, before DPI scaling, because DrawImage asks the cache for the
    // same size; change both together.
    const RECT dest = DestinationOf(image, rect);
    if (dest.right > dest.left && dest.bottom > dest.top)
        images.GetForDrawing(file, dest.right - dest.left, dest.bottom - dest.top);
}

// The question is asked by file name alone, so descriptors that show different parts of one file
// get the same answer.
bool UiCanvas::IsImagePending(const UiImageCache& images, const std::wstring& descriptor)
{
    ImageDescriptor image;
    return !descriptor.empty() && ParseImageDescriptor(UiResources::ToUtf8(descriptor), image) &&
           !image.IsEmpty() && images.IsPending(UiResources::FromUtf8(image.file));
}

UiCanvas::UiCanvas(HDC dc, const DpiScale& scale, const RECT& area, POINT dcOrigin)
    : m_dc(dc), m_scale(scale),
      m_origin(dcOrigin), m_clip{area.left - dcOrigin.x, area.top - dcOrigin.y,
                                 area.right - dcOrigin.x, area.bottom - dcOrigin.y}
{
    // Without GDI+ m_graphics stays null: opaque fills and text still go through plain GDI, while
    // translucent fills, borders and pictures are left out.
    if (EnsureGdiplus()) {
        m_graphics = std::make_unique<Gdiplus::Graphics>(dc);
        m_graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    }
}

UiCanvas::~UiCanvas()
{
    // Members are destroyed after this body, so m_graphics can still lend its context here.
    SettleBackground();
}

void UiCanvas::FillBackground(COLORREF colour)
{
    // A fill still waiting from an earlier call is laid first, or the new colour would replace it
    // unseen.
    SettleBackground();
    // The clip is copied as it stands now; a ClipScope opened later does not shrink the area to be
    // filled.
    m_background = m_clip;
    m_backgroundColour = colour;
    m_backgroundPending = !IsRectEmpty(&m_clip);
}

void UiCanvas::SettleBackground()
{
    if (!m_backgroundPending)
        return;
    m_backgroundPending = false;
    // While a Graphics object owns the drawing, GDI has to get the context from it; until
    // ReleaseHDC, calls on that object fail as busy.
    HDC dc = m_graphics ? m_graphics->GetHDC() : m_dc;
    FillSolid(dc, m_background, m_backgroundColour);
    if (m_graphics)
        m_graphics->ReleaseHDC(dc);
}

// Edges are converted one by one instead of as a position and a size, so two controls that share a
// layout edge share the same pixel edge, without gap or overlap. The origin is in window pixels
// and is therefore taken off after scaling.
RECT UiCanvas::Device(const RECT& layout) const
{
    if (m_scale.IsIdentity())
        return RECT{layout.left - m_origin.x, layout.top - m_origin.y, layout.right - m_origin.x,
                    layout.bottom - m_origin.y};
    return RECT{
        m_scale.ToDevice(layout.left) - m_origin.x, m_scale.ToDevice(layout.top) - m_origin.y,
        m_scale.ToDevice(layout.right) - m_origin.x, m_scale.ToDevice(layout.bottom) - m_origin.y};
}

UiCanvas::ClipScope::ClipScope(UiCanvas& canvas, const RECT& rect)
    : m_canvas(canvas), m_saved(canvas.m_clip)
{
    const RECT device = canvas.Device(rect);
    // Intersecting with the saved clip means a nested scope can only narrow it; without overlap
    // the clip becomes empty. The destructor puts the saved rectangle back whole, so scopes must
    // end in the reverse order of their creation.
    IntersectRect(&m_canvas.m_clip, &m_saved, &device);
    m_canvas.ApplyClip();
}

UiCanvas::ClipScope::~ClipScope()
{
    m_canvas.m_clip = m_saved;
    m_canvas.ApplyClip();
}

// SetClip replaces the old clip by default, so the same call serves both for narrowing and for
// restoring.
void UiCanvas::ApplyClip()
{
    if (m_graphics)
        m_graphics->SetClip(ToRectF(m_clip));
}

void UiCanvas::FillColor(const RECT& rect, DWORD argb)
{
    // Leaving before the background is settled keeps it pending, so a later opaque fill can still
    // take its place.
    if ((argb >> 24) == 0)
        return;
    if ((argb >> 24) == 0xFF) {
        // Opaque colour: plain GDI, clipped here. GDI+ fills through paths and clip regions, which
        // costs far more per call and grows with the rows the fill covers.
        const RECT device = Device(rect);
        RECT area;
        if (!IntersectRect(&area, &device, &m_clip))
            return;
        // This test has to come before SettleBackground. With a background of {0, 0, 200, 60}, a
        // fill of that whole area drops it, while one of {0, 0, 200, 30} has it laid first.
        // Because `area` is already clipped, a fill inside a narrower ClipScope does not count as
        // covering.
        if (m_backgroundPending && Contains(area, m_background))
            m_backgroundPending = false; // painted over whole: no need to lay it first
        SettleBackground();
        HDC dc = m_graphics ? m_graphics->GetHDC() : m_dc;
        FillSolid(dc, area, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
        if (m_graphics)
            m_graphics->ReleaseHDC(dc);
        return;
    }
    if (!m_graphics)
        return;
    SettleBackground();
    Gdiplus::SolidBrush brush(ToColor(argb));
    m_graphics->FillRectangle(&brush, ToRectF(Device(rect)));
}

void UiCanvas::DrawBorder(const RECT& rect, DWORD argb, int width)
{
    if (!m_graphics || width <= 0 || (argb >> 24) == 0)
        return;
    SettleBackground();
    Gdiplus::Pen pen(ToColor(argb), static_cast<Gdiplus::REAL>(m_scale.Thickness(width)));
    // The inset pen puts the whole thickness inside the rectangle, so a thicker border grows
    // inwards and not over the neighbours.
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    Gdiplus::RectF r = ToRectF(Device(rect));
    r.Width -= 1;
    r.Height -= 1;
    m_graphics->DrawRectangle(&pen, r);
}

// False means that nothing was drawn: no GDI+, a descriptor that does not parse, a picture missing
// or still pending, or an empty source or target. In those cases the background stays unsettled.
bool UiCanvas::DrawImage(UiImageCache& images, const RECT& rect, const std::wstring& descriptor)
{
    if (!m_graphics || descriptor.empty())
        return false;
    ImageDescriptor image;
    if (!ParseImageDescriptor(UiResources::ToUtf8(descriptor), image) || image.IsEmpty())
        return false;
    // The skin's art comes at several scales: the one nearest the window's, else another. Files on
    // disk (screenshots, avatars) are decoded once at their layout size, as the layout asked for
    // them, and scaled smoothly.
    const RECT layoutDest = DestinationOf(image, rect);
    std::shared_ptr<UiImage> picture;
    int artPercent = 100;
    const std::wstring file = UiResources::FromUtf8(image.file);
    if (UiResources::IsAbsolutePath(file)) {
        picture = images.GetForDrawing(file, layoutDest.right - layoutDest.left,
                                       layoutDest.bottom - layoutDest.top);
    } else {
        // The first variant that loads wins, in the order ArtPercents gives; its percentage is
        // kept because source rectangle and corners must be scaled to match.
        for (int percent : m_scale.ArtPercents()) {
            picture = images.Get(UiResources::FromUtf8(ArtVariantName(image.file, percent)));
            if (picture) {
                artPercent = percent;
                break;
            }
        }
    }
    if (!picture)
        return false;
    // Source rectangles and corners are given in pixels of the 1x art.
    auto art = [artPercent](int v) {
        // With art at 200 percent, a source edge given as 10 lies at pixel 20.
        return artPercent == 100 ? v : DpiScale(DpiScale::kBaseDpi * artPercent / 100).ToDevice(v);
    };

    RECT dest = layoutDest;
    UiRect source{0, 0, picture->width, picture->height};
    if (image.hasSource) {
        // The source is cut to the picture: 60 to 80 in a picture 64 wide becomes 60 to 64. One
        // lying wholly outside, or with its edges reversed, ends up empty and is refused below.
        source.left = std::max(0, std::min(art(image.source.left), picture->width));
        source.top = std::max(0, std::min(art(image.source.top), picture->height));
        source.right = std::max(source.left, std::min(art(image.source.right), picture->width));
        source.bottom = std::max(source.top, std::min(art(image.source.bottom), picture->height));
    }
    dest = Device(dest);
    if (source.IsEmpty() || IsRectEmpty(&dest))
        return false;

    SettleBackground();
    Gdiplus::ImageAttributes attributes;
    // Smooth scaling samples beyond the edge of the source; mirrored pixels there keep the borders
    // from blending with transparency.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // The matrix multiplies the picture's own alpha: a fade of 51 leaves a fifth of it. At 255 no
    // matrix is needed.
    if (image.fade < 255) {
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, image.fade / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
    }
    auto draw = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb) {
        // Empty parts are skipped: a left corner of 0 leaves no left column, and corners wider
        // than the target leave no middle.
        if (dr <= dl || db <= dt || sr <= sl || sb <= st)
            return;
        m_graphics->DrawImage(picture->bitmap.get(), Gdiplus::Rect(dl, dt, dr - dl, db - dt), sl,
                              st, sr - sl, sb - st, Gdiplus::UnitPixel, &attributes);
    };
    // Corners keep their size in layout units: the window's pixels at its scale.
    const UiRect c{m_scale.ToDevice(image.corner.left), m_scale.ToDevice(image.corner.top),
                   m_scale.ToDevice(image.corner.right), m_scale.ToDevice(image.corner.bottom)};
    // The same corners in pixels of the chosen art. They differ from `c` when the art's scale is
    // not the window's, and the corners are then resized to fit.
    const UiRect sc{art(image.corner.left), art(image.corner.top), art(image.corner.right),
                    art(image.corner.bottom)};
    if (c.left <= 0 && c.top <= 0 && c.right <= 0 && c.bottom <= 0) {
        draw(dest.left, dest.top, dest.right, dest.bottom, source.left, source.top, source.right,
             source.bottom);
        return true;
    }
    // Nine parts: corners unscaled, edges stretched one way, the middle both ways.
    const int xs[4] = {source.left, source.left + sc.left, source.right - sc.right, source.right};
    const int ys[4] = {source.top, source.top + sc.top, source.bottom - sc.bottom, source.bottom};
    const int xd[4] = {static_cast<int>(dest.left), static_cast<int>(dest.left) + c.left,
                       static_cast<int>(dest.right) - c.right, static_cast<int>(dest.right)};
    const int yd[4] = {static_cast<int>(dest.top), static_cast<int>(dest.top) + c.top,
                       static_cast<int>(dest.bottom) - c.bottom, static_cast<int>(dest.bottom)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            draw(xd[column], yd[row], xd[column + 1], yd[row + 1], xs[column], ys[row],
                 xs[column + 1], ys[row + 1]);
    return true;
}

void UiCanvas::DrawText(const RECT& rect, const std::wstring& text, DWORD argb, HFONT font,
                        UINT format)
{
    if (text.empty() || IsRectEmpty(&m_clip))
        return;
    SettleBackground();
    HDC dc = m_graphics ? m_graphics->GetHDC() : m_dc;
    const int saved = SaveDC(dc);
    // The clip set on the Graphics object does not carry over to the borrowed context, so it is
    // set again for GDI.
    IntersectClipRect(dc, m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    SetBkMode(dc, TRANSPARENT);
    // GDI text has no alpha: the top byte of `argb` is ignored and the text comes out opaque.
    SetTextColor(dc, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    if (font)
        SelectObject(dc, font);
    RECT box = Device(rect);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
    // Undoes clip, colour, mode and font in one go, and must run before the context is released.
    RestoreDC(dc, saved);
    if (m_graphics)
        m_graphics->ReleaseHDC(dc);
}
