// Malformed bodies and headers of the sign-in service must never crash the readers.
#include "JsonReader.h"
#include "SignInRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Inspects every node down to a depth that real answers never reach; deeper levels stay unsplit.
void Walk(const JsonNode& node, int depth)
{
    AsInteger(node);
    if (depth == 64)
        return;
    FindMember(node, "status");
    for (const auto& child : node)
        Walk(*child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto document = Parse(text))
        Walk(document->Root(), 0);
    JudgeSignInBody(text);
    AccountNumberFromHeaders(text);
    return 0;
}
