#pragma once

// What the ping window shows, free of the window: the label's text and colour for a latency, and
// when a pass of its worker shows a new value.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Text colours of the label, 0xRRGGBB.
constexpr std::uint32_t kPingGoodColour = 0x00A304;
constexpr std::uint32_t kPingBadColour = 0xC60000;
// The highest latency that still counts as good.
constexpr int kPingGoodLimit = 100;

struct PingLabel {
    std::wstring text;    // "Ping:<value> ms"
    std::uint32_t colour; // kPingGoodColour or kPingBadColour
};

PingLabel PingLabelFor(int latency);

// The worker's rhythm: it passes every few hundred milliseconds but shows a value only on its
// first pass and then whenever more than one second (in whole seconds) has gone by since the last
// value it showed, so at most every two seconds.
class PingReading {
  public:
    // The value to show at `nowSeconds` (a clock in whole seconds that never goes back), or
    // nothing when it is not time yet. `latency` is asked only when it is time: the latency of
    // the selected server, or nothing when the list has no entry with its address, which keeps
    // the value shown before (0 at first).
    std::optional<int> Pass(std::int64_t nowSeconds,
                            const std::function<std::optional<int>()>& latency);
    // The server changed: the next pass shows its value, however soon it comes.
    void Retarget() { m_shownOnce = false; }

  private:
    bool m_shownOnce = false;
    std::int64_t m_lastShown = 0;
    int m_value = 0;
};
