#pragma once

// Arithmetic and texts of the download pass: the progress bar runs from 0 to kProgressMax over the
// whole pass, each of the N files owning an equal share.

#include <cstdint>
#include <string>

inline constexpr int kProgressMax = 10000;

// Bar movement for one read: bytes × 10000 ÷ (N × total), truncated. Computed in 64 bits: N × total
// alone passes 32 bits for a few large files.
std::uint32_t ProgressStep(std::uint64_t bytesRead, std::uint32_t fileCount, std::uint64_t total);

// Bar position once `filesHandled` of `fileCount` files are done.
int PositionAfterFiles(std::uint32_t filesHandled, std::uint32_t fileCount);

// Kilobytes per second for a file of `total` bytes that took `elapsedMs`; a file that arrived
// within one tick counts as taking one second.
double SpeedKiloBytesPerSecond(std::uint64_t total, std::uint32_t elapsedMs);

// "%.2fK(当前大小)/%.2fK(总大小)": the row's status while a file arrives.
std::wstring SizeProgressText(std::uint64_t received, std::uint64_t total);
// The same followed by " \r\n": the row's status once the body has ended.
std::wstring SizeDoneText(std::uint64_t received, std::uint64_t total);
// "%.1fk/s(下载速度)"
std::wstring SpeedText(double kiloBytesPerSecond);
// "%d个(当前已下载文件个数)/%d个(总文件个数)"
std::wstring CounterText(std::uint32_t done, std::uint32_t fileCount);

// Release URL (ending in "/") + the relative name with "/" for "\", its "%" and "#" escaped.
std::wstring ReleaseFileUrl(const std::wstring& releaseUrl, const std::wstring& name);
