/*
 * Converts between the channel's values and their bytes, and derives the names of its kernel
 * objects, without touching a pipe. Frame and RecordKind share one byte order through PutUint32
 * and GetUint32, and no function keeps state between calls.
 */
#include "PipeWire.h"

#include <cstring>

namespace pipewire {

void PutUint32(std::uint32_t value, unsigned char* out)
{
    // Shifting fixes the order whatever the host's own: 5000 (0x1388) goes out as 88 13 00 00.
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

std::uint32_t GetUint32(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

std::vector<unsigned char> Frame(std::uint32_t type, const void* payload, std::size_t length)
{
    const std::size_t header = type == kTypeUnframed ? 0 : 4;
    std::vector<unsigned char> frame(header + length);
    if (header)
        PutUint32(type, frame.data());
    if (length)
        std::memcpy(frame.data() + header, payload, length);
    return frame;
}

std::wstring DeleteEventName(std::uint32_t code, const std::wstring& pipeName)
{
    // The cast turns codes from 0x80000000 up negative, so 0xFFFFFFFF gives "delEvent_-1" and then
    // the pipe name.
    return L"delEvent_" + std::to_wstring(static_cast<std::int32_t>(code)) + pipeName;
}

std::wstring FullPipeName(const std::wstring& pipeName)
{
    return L"\\\\.\\pipe\\" + pipeName;
}

HandshakeOutcome ReadHandshakeReply(std::uint32_t reply)
{
    if (reply == kReplyRefused)
        return HandshakeOutcome::Refused;
    if (reply == kReplyCodeTaken)
        return HandshakeOutcome::CodeTaken;
    return HandshakeOutcome::Registered;
}

std::uint32_t RetryCode(std::uint32_t processId, std::uint32_t takenCode)
{
    return processId + takenCode;
}

std::uint32_t RecordKind(const unsigned char* record, std::size_t length)
{
    // The length test keeps GetUint32 from reading past a short record.
    return length >= 4 ? GetUint32(record) : 0;
}

} // namespace pipewire
