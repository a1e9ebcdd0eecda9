#pragma once

// The byte layout of the "QuillCtrl" channel: no length fields, no delimiters; each side knows a
// payload's size from its type. Free of windows.h so that it is tested natively.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pipewire {

// Pipe instances and their buffers; peeks never ask for more than one buffer's worth.
constexpr unsigned kMaxInstances = 24;
constexpr std::uint32_t kBufferSize = 102400;
constexpr std::uint32_t kDefaultTimeoutMs = 1000;

// Frame types in use between the companion and its peer, and their payload sizes.
constexpr std::uint32_t kTypeUnframed = 0;
constexpr std::uint32_t kTypeRecord = 2;
constexpr std::uint32_t kTypeShortRecord = 3;
constexpr std::size_t kRecordSize = 5212;
constexpr std::size_t kShortRecordSize = 8;
// Kind (first field of a type-2 record) with which the peer announces itself.
constexpr std::uint32_t kKindPeerReady = 5000;

// Handshake replies below 2 are not codes: 0 refuses, 1 says the code is taken.
constexpr std::uint32_t kReplyRefused = 0;
constexpr std::uint32_t kReplyCodeTaken = 1;

void PutUint32(std::uint32_t value, unsigned char* out);
std::uint32_t GetUint32(const unsigned char* in);

// What SendPacket writes in one go: type 0 the payload alone, any other type a 4-byte
// little-endian type followed by the payload.
std::vector<unsigned char> Frame(std::uint32_t type, const void* payload, std::size_t length);

// "delEvent_" + the code as a signed decimal + the short pipe name.
std::wstring DeleteEventName(std::uint32_t code, const std::wstring& pipeName);

// "\\.\pipe\" + the short pipe name.
std::wstring FullPipeName(const std::wstring& pipeName);

enum class HandshakeOutcome { Registered, CodeTaken, Refused };
HandshakeOutcome ReadHandshakeReply(std::uint32_t reply);

// The code a client tries next after its code was taken (wraps like the 32-bit sum it is).
std::uint32_t RetryCode(std::uint32_t processId, std::uint32_t takenCode);

// The kind of a type-2 record (its first little-endian field); 0 for a record too short to have
// one.
std::uint32_t RecordKind(const unsigned char* record, std::size_t length);

} // namespace pipewire
