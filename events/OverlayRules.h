#pragma once

// The overlay's and the detail window's rules that need no window: what the detail window lists
// and where it goes, which rows stay muted, what a copied map code puts on the clipboard, and
// which flash image shows.

#include "EventRecord.h"

#include <array>
#include <string>
#include <vector>

// The event name in a row's name label ("名称 lv:80"): the text before its first space. Empty
// when there is no space after the first character.
std::wstring EventNameOfLabel(const std::wstring& label);

// The start times of `eventName` in file order, each followed by "&&". An occurrence at "24:00"
// is rewritten to "0:00" in `allEvents` as it is collected, so the overlay's list holds "0:00"
// for it from then on.
std::wstring CollectDetailTimes(std::vector<EventRecord>& allEvents, const std::wstring& eventName);

// The detail window's six lines of start times, two per line, from the collected times (in the
// program's ANSI code page). A line is "a b", or "a  b" (two spaces) when "a b" is shorter than
// 11 characters; times after the twelfth are not shown.
std::array<std::string, 6> DetailTimeLines(const std::string& times);

// The picture that shows an event: "<name>.jpg", except "暂无1.jpg" for "暂无".
std::wstring DetailPictureName(const std::wstring& eventName);

// Where the detail window goes beside the overlay's window rectangle: to its right when more than
// 299 pixels of the primary screen's width are left there, else 325 pixels left of its left edge;
// 5 pixels below its top.
struct ScreenPoint {
    int x;
    int y;
};
ScreenPoint DetailWindowPosition(int screenWidth, int overlayLeft, int overlayTop,
                                 int overlayRight);

// The rows whose alarm the player switched off, kept by their name-and-level text, so that a
// muted event stays muted wherever a reload puts it.
class MutedRows {
  public:
    void Mute(const std::wstring& label) { m_labels.push_back(label); }
    // Removes the first equal entry.
    void Unmute(const std::wstring& label);
    bool IsMuted(const std::wstring& label) const;

  private:
    std::vector<std::wstring> m_labels;
};

// What a click on a map code copies, and the balloon that confirms it, from the last shown event
// with that code; both empty when none has it.
struct CopiedCode {
    std::wstring clipboard;
    std::wstring balloon;
};
CopiedCode CopyTextsFor(const std::vector<EventRecord>& shownEvents, const std::wstring& code);

// The clipboard takes at most 127 characters (a 256-byte block with its terminating zero).
std::wstring ClipboardCut(const std::wstring& text);
// A balloon shows at most 255 characters.
std::wstring BalloonCut(const std::wstring& text);

// The alarm's flash image for the blink counter: one image on even seconds, the other on odd.
const wchar_t* FlashImage(int blinkCounter);
