// Server manifests are outside input: whatever they hold, the plan names only files inside the
// installation folder, each once, in ascending order.
#include "ManifestName.h"
#include "UpdateManifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Two bytes per character, so that every UTF-16 code unit can occur.
std::wstring Characters(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t half = (size / 2) & ~static_cast<std::size_t>(1);
    const std::wstring server = ManifestTextForComparison(Characters(data, half));
    const std::wstring local = Characters(data + half, size - half);
    const std::optional<UpdatePlan> found = CompareManifests(server, local);
    if (!found)
        return 0;
    const UpdatePlan& plan = *found;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!IsSafeManifestName(plan[i].name))
            std::abort();
        if (i > 0 && !(plan[i - 1].name < plan[i].name))
            std::abort();
    }
    return 0;
}
