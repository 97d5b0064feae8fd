/*
 * Builds the byte stream of a debugger expression from a readable description. A Blob holds
 * assembler text and the tables that go with it; WriteBlob assembles the text and passes code and
 * tables in a fixed order to a Writer, which appends them to one growing byte vector. BlobBytes
 * does both steps for callers that need just the bytes. The stream has no padding or tags, so a
 * reader must follow the same order, and offsets are written as given, without a check against the
 * code.
 */
#pragma once
// Debugger blobs (compiled code with its name and string fix-ups) laid out
// as the debugger sends them in a watch or a breakpoint's condition.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AssembleCode.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace debug_blob {

struct Blob {
    std::string code;  // assembler text
    std::vector<std::pair<std::string, std::vector<std::pair<int32_t, uint32_t>>>> variables;  // (kind, offset)s
    std::vector<std::pair<std::string, std::vector<uint32_t>>> functions;                     // offsets
    std::vector<std::string> strings;
    std::vector<uint32_t> pushes;
    std::vector<uint8_t> extraBytes;  // appended to the code (a size that is no whole word)
};

class Writer {
public:
    // Copies the value in the machine's own byte order.
    void U32(uint32_t v) { Bytes(&v, 4); }
    void Text(const std::string& text) {
        // The length counts the closing zero, which is written too: "ab" becomes 3, then a, b and
        // 0.
        U32(static_cast<uint32_t>(text.size() + 1));
        Bytes(text.c_str(), text.size() + 1);
    }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    std::vector<uint8_t> bytes;
};

inline void WriteBlob(Writer& w, const Blob& blob) {
    const AssembledCode assembled = AssembleCode(blob.code, [](const std::string& name) {
        return static_cast<uint32_t>(objmodel_test::BuiltinId(name.c_str()));
    });
    w.Text("the expression");
    // The size is in bytes and covers the extra ones: three words and two extra bytes give 14.
    w.U32(static_cast<uint32_t>(assembled.words.size() * 4 + blob.extraBytes.size()));
    w.Bytes(assembled.words.data(), assembled.words.size() * 4);
    w.Bytes(blob.extraBytes.data(), blob.extraBytes.size());
    w.U32(static_cast<uint32_t>(blob.variables.size()));
    for (const auto& [name, uses] : blob.variables) {
        w.Text(name);
        w.U32(static_cast<uint32_t>(uses.size()));
        for (const auto& [kind, offset] : uses) {
            w.U32(static_cast<uint32_t>(kind));
            w.U32(offset);
        }
    }
    w.U32(static_cast<uint32_t>(blob.functions.size()));
    for (const auto& [name, offsets] : blob.functions) {
        w.Text(name);
        w.U32(static_cast<uint32_t>(offsets.size()));
        for (uint32_t offset : offsets) w.U32(offset);
    }
    w.U32(static_cast<uint32_t>(blob.strings.size()));
    for (const std::string& text : blob.strings) w.Text(text);
    w.U32(static_cast<uint32_t>(blob.pushes.size()));
    for (uint32_t offset : blob.pushes) w.U32(offset);
}

inline std::vector<uint8_t> BlobBytes(const Blob& blob) {
    Writer w;
    WriteBlob(w, blob);
    return w.bytes;
}

}  // namespace debug_blob
