#include "tools/gamebuild/DataDirectives.h"

#include <cmath>

namespace gamebuild {

namespace {

void WriteHexBytes(const Line& line, Chunk& chunk, const std::vector<Token>& values) {
    for (const Token& token : values) {
        if (token.kind != Token::Kind::Word || token.text.size() % 2 != 0) {
            line.Fail("bytes are written as pairs of hexadecimal digits");
        }
        for (size_t i = 0; i < token.text.size(); i += 2) {
            Token pair{Token::Kind::Word, "0x" + token.text.substr(i, 2)};
            chunk.U8(static_cast<uint8_t>(ToInt(pair, line, 0, 255)));
        }
    }
}

std::string TextValue(const Line& line) {
    Token value = SingleValue(line);
    if (value.kind != Token::Kind::Text) line.Fail("expected a quoted text");
    return value.text;
}

LabelId LabelValue(const Token& token, const Line& line, Game& game) {
    if (token.IsWord("0")) return kNoLabel;
    if (token.kind != Token::Kind::Word) line.Fail("expected a label name");
    return game.NamedLabel(token.text);
}

} // namespace

void WriteDataLine(const Line& line, const Section& section, Game& game, Chunk& chunk) {
    std::string key = line.Key();
    std::vector<Token> values = line.Values();
    if (key == "u8") {
        for (const Token& v : values) chunk.U8(static_cast<uint8_t>(ToInt(v, line, INT8_MIN, UINT8_MAX)));
    } else if (key == "u16") {
        for (const Token& v : values) chunk.U16(static_cast<uint16_t>(ToInt(v, line, INT16_MIN, UINT16_MAX)));
    } else if (key == "u32" || key == "i32") {
        for (const Token& v : values) chunk.U32(static_cast<uint32_t>(ToInt(v, line, INT32_MIN, UINT32_MAX)));
    } else if (key == "u64" || key == "i64") {
        for (const Token& v : values) chunk.U64(ToU64(v, line));
    } else if (key == "f32") {
        for (const Token& v : values) chunk.F32(static_cast<float>(ToDouble(v, line)));
    } else if (key == "f64") {
        for (const Token& v : values) chunk.F64(ToDouble(v, line));
    } else if (key == "bytes") {
        WriteHexBytes(line, chunk, values);
    } else if (key == "text") {
        std::string text = TextValue(line);
        chunk.Bytes(text.data(), text.size());
    } else if (key == "cstring") {
        chunk.CString(TextValue(line));
    } else if (key == "string") {
        chunk.StringRef(TextValue(line));
    } else if (key == "label") {
        if (values.size() != 1 || values[0].kind != Token::Kind::Word) line.Fail("expected one label name");
        try {
            chunk.Bind(game.NamedLabel(values[0].text));
        } catch (const Error& e) {
            line.Fail(e.what());
        }
    } else if (key == "offset") {
        for (const Token& v : values) chunk.OffsetOf(LabelValue(v, line, game));
    } else if (key == "distance") {
        if (values.size() != 2) line.Fail("expected two labels: target and base");
        chunk.Distance(LabelValue(values[0], line, game), LabelValue(values[1], line, game));
    } else if (key == "align") {
        chunk.Align(static_cast<size_t>(ToInt(SingleValue(line), line, 1, 1 << 20)));
    } else if (key == "zero") {
        chunk.Zero(static_cast<size_t>(ToInt(SingleValue(line), line, 0, 1 << 30)));
    } else if (key == "file") {
        std::vector<uint8_t> bytes;
        try {
            bytes = ReadBinaryFile(JoinPath(section.directory, TextValue(line)));
        } catch (const Error& e) {
            line.Fail(e.what());
        }
        chunk.Bytes(bytes.data(), bytes.size());
    } else {
        line.Fail("unknown data line \"" + key + "\" (u8 u16 u32 i32 u64 i64 f32 f64 bytes text cstring "
                  "string label offset distance align zero file)");
    }
}

} // namespace gamebuild
