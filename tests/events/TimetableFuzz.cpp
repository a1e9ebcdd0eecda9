#include "DaytimeReply.h"
#include "TimetableFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Downloaded timetables and Daytime replies come from the network.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParseTimetable(bytes);
    ChinaTimeFromDaytimeReply(bytes, 0);
    return 0;
}
