#pragma once

// Which machine a program file of a release is built for. An update tree of another build (a
// 32-bit tree for a 64-bit installation, say) would leave programs that do not run here, so the
// updater puts no program in place whose machine differs from its own. Platform-free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Whether a release file is a program: its name ends in ".exe" or ".dll", in any letter case.
bool IsProgramFileName(const std::wstring& name);

// How many bytes from the start of a file ProgramMachine needs at most.
inline constexpr std::size_t kProgramHeaderLimit = 64 * 1024;

// The machine field (IMAGE_FILE_MACHINE_...) of the PE header that `head`, the start of a file,
// holds; nothing when it holds none.
std::optional<std::uint16_t> ProgramMachine(const std::string& head);
