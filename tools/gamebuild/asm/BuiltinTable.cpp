/*
 * Looks a built-in up by binary search, so the table must stay sorted in string_view's byte order.
 */
#include "tools/gamebuild/asm/BuiltinTable.h"

#include <algorithm>

namespace gamebuild::asm_ {

std::optional<int32_t> BuiltinArgCount(std::string_view name) {
    const BuiltinSignature* end = kBuiltinSignatures + kBuiltinSignatureCount;
    const BuiltinSignature* found = std::lower_bound(
        kBuiltinSignatures, end, name, [](const BuiltinSignature& s, std::string_view n) { return std::string_view(s.name) < n; });
    // The search stops at the first name not below the one sought, possibly another name.
    if (found == end || std::string_view(found->name) != name) return std::nullopt;
    return found->argCount;
}

} // namespace gamebuild::asm_
