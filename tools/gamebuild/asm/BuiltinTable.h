#pragma once
// The runner's built-in functions with their registered argument counts.
// The table itself is written at build time from the runner's registration
// tables (tools/builtintable), sorted by name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gamebuild::asm_ {

struct BuiltinSignature {
    const char* name;
    int32_t argCount;  // -1: any number
};

extern const BuiltinSignature kBuiltinSignatures[];
extern const size_t kBuiltinSignatureCount;

// The registered argument count of the built-in of that name (-1: any
// number); empty when the runner has no built-in of that name.
std::optional<int32_t> BuiltinArgCount(std::string_view name);

} // namespace gamebuild::asm_
