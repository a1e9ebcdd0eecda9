/*
 * Creates GDI fonts from stored descriptions and hands out their handles by id. Add keeps each
 * size in layout units beside the font made from it, so SetScale can rebuild from the original
 * values without piling up rounding. Get falls back to Default, which in turn falls back to a font
 * made on first need. Whether a face is installed is remembered in one table shared by all caches
 * of the process, while fonts and measured heights belong to each cache.
 */
#include "UiFontCache.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// One match is enough, so returning 0 ends the enumeration.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    *reinterpret_cast<bool*>(data) = true;
    return 0;
}

// The lock covers the lookup and the enumeration, as caches on different threads share the table.
// An answer stands until the process ends, even if fonts are installed later.
bool FaceInstalled(const std::wstring& face)
{
    static std::mutex lock;
    static std::map<std::wstring, bool> known;
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(face);
    if (found != known.end())
        return found->second;
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    bool present = false;
    const WindowDC screen(nullptr);
    EnumFontFamiliesExW(screen.Get(), &wanted, NoteFontFound, reinterpret_cast<LPARAM>(&present),
                        0);
    known[face] = present;
    return present;
}

// A face that shows Chinese text: the one asked for when it is installed, else the first
// installed of the usual Chinese faces (on Windows Microsoft YaHei or SimSun, under Wine the
// distribution's CJK font).
std::wstring ChooseFace(const std::wstring& wanted)
{
    if (!wanted.empty() && FaceInstalled(wanted))
        return wanted;
    static const wchar_t* const candidates[] = {L"微软雅黑",
                                                L"Microsoft YaHei",
                                                L"WenQuanYi Micro Hei",
                                                L"WenQuanYi Zen Hei",
                                                L"Noto Sans CJK SC",
                                                L"SimSun",
                                                L"宋体"};
    for (const wchar_t* face : candidates)
        if (FaceInstalled(face))
            return face;
    // With no candidate installed, the requested name is passed on and GDI picks a substitute.
    return wanted.empty() ? L"MS Shell Dlg" : wanted;
}

HFONT MakeFont(const std::wstring& face, int size, bool bold, bool underline, bool italic)
{
    // The size is already in device pixels. It is kept between 1 and 500, because a height of 0
    // would make GDI choose its own default; the negative sign below asks for character height
    // rather than cell height.
    const int height = std::max(1, std::min(size, 500));
    return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, ChooseFace(face).c_str());
}

} // namespace

void UiFontCache::Add(int id, const std::wstring& face, int size, bool bold, bool underline,
                      bool italic, bool makeDefault)
{
    Entry entry{id,
                face,
                size,
                bold,
                underline,
                italic,
                GdiFont(MakeFont(face, m_scale.ToDevice(size), bold, underline, italic)),
                0};
    auto existing =
        std::find_if(m_fonts.begin(), m_fonts.end(), [id](const Entry& f) { return f.id == id; });
    if (existing != m_fonts.end())
        *existing = std::move(entry);
    else
        m_fonts.push_back(std::move(entry));
    if (makeDefault || m_defaultId < 0)
        m_defaultId = id;
}

void UiFontCache::SetScale(const DpiScale& scale)
{
    // An unchanged scale returns early, so handles already given out stay usable.
    if (scale.Dpi() == m_scale.Dpi())
        return;
    m_scale = scale;
    for (Entry& f : m_fonts) {
        f.font.Reset(MakeFont(f.face, m_scale.ToDevice(f.size), f.bold, f.underline, f.italic));
        // Zero marks the height as unmeasured, so Height measures the new font.
        f.height = 0;
    }
    m_kitDefault.Reset();
}

HFONT UiFontCache::Default()
{
    // An entry whose font could not be created is passed over, here and in Get.
    for (const Entry& f : m_fonts)
        if (f.id == m_defaultId && f.font)
            return f.font.Get();
    if (!m_kitDefault)
        m_kitDefault.Reset(MakeFont(L"", m_scale.ToDevice(12), false, false, false));
    return m_kitDefault.Get();
}

HFONT UiFontCache::Get(int id)
{
    for (const Entry& f : m_fonts)
        if (f.id == id && f.font)
            return f.font.Get();
    return Default();
}

int UiFontCache::Height(HFONT font, HWND window)
{
    for (Entry& f : m_fonts)
        if (f.font.Get() == font && f.height > 0)
            return f.height;
    TEXTMETRICW metrics = {};
    {
        // The inner block puts the old font back and releases the device context before the result
        // is stored.
        const WindowDC dc(window);
        const SelectedObject selected(dc.Get(), font);
        GetTextMetricsW(dc.Get(), &metrics);
    }
    // Only fonts in the list remember their height; the kit's own default is measured on each
    // call.
    for (Entry& f : m_fonts)
        if (f.font.Get() == font)
            f.height = metrics.tmHeight;
    return metrics.tmHeight;
}
