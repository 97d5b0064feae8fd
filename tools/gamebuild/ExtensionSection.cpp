// [extension NAME]: an extension package of the EXTN chunk, with its files,
// the functions each file adds and the package's options. Packages are
// written in the order of their sections; [extension none] leaves an empty
// slot.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <optional>

namespace gamebuild {

namespace {

constexpr int32_t TYPE_STRING = 1, TYPE_REAL = 2;

struct FunctionDefinition {
    std::string name, externalName;
    int32_t id = 0, callingKind = 12, returnType = TYPE_REAL;
    std::vector<int32_t> argTypes;
    std::optional<int32_t> argCount;  // written instead of the types' count
};

struct FileDefinition {
    std::string name, init, final;
    int32_t kind = 1;
    std::vector<FunctionDefinition> functions;
};

struct OptionDefinition {
    std::string name, value;  // value in base64
    int32_t kind = 2;
};

struct PackageDefinition {
    std::string name, version = "1.0.0", tag, fourth;
    std::vector<FileDefinition> files;
    std::vector<OptionDefinition> options;
};

struct ExtensionModel {
    std::vector<std::optional<PackageDefinition>> packages;
};

std::string Base64(const std::string& text) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t word = static_cast<uint8_t>(text[i]) << 16;
        if (i + 1 < text.size()) word |= static_cast<uint8_t>(text[i + 1]) << 8;
        if (i + 2 < text.size()) word |= static_cast<uint8_t>(text[i + 2]);
        out += alphabet[word >> 18 & 63];
        out += alphabet[word >> 12 & 63];
        out += i + 1 < text.size() ? alphabet[word >> 6 & 63] : '=';
        out += i + 2 < text.size() ? alphabet[word & 63] : '=';
    }
    return out;
}

int32_t TypeOf(const Token& token, const Line& line) {
    if (token.IsWord("real")) return TYPE_REAL;
    if (token.IsWord("string")) return TYPE_STRING;
    return static_cast<int32_t>(ToInt(token, line, INT32_MIN, INT32_MAX));
}

void WriteText(Chunk& chunk, const std::string& text) {
    if (text.empty()) chunk.U32(0);
    else chunk.StringRef(text);
}

void WriteFunction(Chunk& chunk, const FunctionDefinition& function) {
    chunk.StringRef(function.name);
    chunk.I32(function.id);
    chunk.I32(function.callingKind);
    chunk.I32(function.returnType);
    chunk.StringRef(function.externalName);
    chunk.I32(function.argCount.value_or(static_cast<int32_t>(function.argTypes.size())));
    for (int32_t type : function.argTypes) chunk.I32(type);
}

void WriteFile(Game& game, Chunk& chunk, const FileDefinition& file) {
    chunk.StringRef(file.name);
    WriteText(chunk, file.final);
    WriteText(chunk, file.init);
    chunk.I32(file.kind);
    chunk.U32(static_cast<uint32_t>(file.functions.size()));
    std::vector<LabelId> records;
    for (size_t i = 0; i < file.functions.size(); ++i) {
        records.push_back(game.NewLabel());
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < file.functions.size(); ++i) {
        chunk.Bind(records[i]);
        WriteFunction(chunk, file.functions[i]);
    }
}

void WritePackage(Game& game, Chunk& chunk, const PackageDefinition& package) {
    WriteText(chunk, package.tag);
    chunk.StringRef(package.name);
    WriteText(chunk, package.version);
    WriteText(chunk, package.fourth);
    const LabelId files = game.NewLabel(), options = game.NewLabel();
    chunk.OffsetOf(files);
    chunk.OffsetOf(options);
    chunk.Bind(files);
    chunk.U32(static_cast<uint32_t>(package.files.size()));
    std::vector<LabelId> fileRecords;
    for (size_t i = 0; i < package.files.size(); ++i) {
        fileRecords.push_back(game.NewLabel());
        chunk.OffsetOf(fileRecords.back());
    }
    chunk.Bind(options);
    chunk.U32(static_cast<uint32_t>(package.options.size()));
    std::vector<LabelId> optionRecords;
    for (size_t i = 0; i < package.options.size(); ++i) {
        optionRecords.push_back(game.NewLabel());
        chunk.OffsetOf(optionRecords.back());
    }
    for (size_t i = 0; i < package.files.size(); ++i) {
        chunk.Bind(fileRecords[i]);
        WriteFile(game, chunk, package.files[i]);
    }
    for (size_t i = 0; i < package.options.size(); ++i) {
        chunk.Bind(optionRecords[i]);
        chunk.StringRef(package.options[i].name);
        chunk.StringRef(package.options[i].value);
        chunk.I32(package.options[i].kind);
    }
}

void WriteExtensions(Game& game) {
    ExtensionModel& model = game.State<ExtensionModel>();
    Chunk& chunk = game.ChunkFor("EXTN");
    chunk.U32(static_cast<uint32_t>(model.packages.size()));
    std::vector<LabelId> records;
    for (const std::optional<PackageDefinition>& package : model.packages) {
        records.push_back(package ? game.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < model.packages.size(); ++i) {
        if (!model.packages[i]) continue;
        chunk.Bind(records[i]);
        WritePackage(game, chunk, *model.packages[i]);
    }
}

// file = "NAME" [init "FN"] [final "FN"] [kind N]
FileDefinition ReadFileLine(const Line& line) {
    std::vector<Token> values = line.Values();
    if (values.empty() || values[0].kind != Token::Kind::Text) line.Fail("expected file = \"NAME\" ...");
    FileDefinition file;
    file.name = values[0].text;
    for (size_t i = 1; i < values.size(); i += 2) {
        if (i + 1 >= values.size()) line.Fail("'" + values[i].text + "' needs a value");
        const Token& value = values[i + 1];
        if (values[i].IsWord("init")) file.init = value.text;
        else if (values[i].IsWord("final")) file.final = value.text;
        else if (values[i].IsWord("kind")) file.kind = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else line.Fail("unknown file attribute '" + values[i].text + "'");
    }
    return file;
}

// function = NAME [EXTERNAL] [id N] [calling N] [returns real|string] [count N] [args TYPE...]
FunctionDefinition ReadFunctionLine(const Line& line) {
    std::vector<Token> values = line.Values();
    if (values.empty()) line.Fail("expected function = NAME ...");
    FunctionDefinition function;
    function.name = function.externalName = values[0].text;
    size_t i = 1;
    if (i < values.size() && values[i].kind == Token::Kind::Text) function.externalName = values[i++].text;
    while (i < values.size()) {
        const Token& key = values[i++];
        if (key.IsWord("args")) {
            for (; i < values.size(); ++i) function.argTypes.push_back(TypeOf(values[i], line));
            break;
        }
        if (i >= values.size()) line.Fail("'" + key.text + "' needs a value");
        const Token& value = values[i++];
        if (key.IsWord("id")) function.id = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key.IsWord("calling")) function.callingKind = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key.IsWord("returns")) function.returnType = TypeOf(value, line);
        else if (key.IsWord("count")) function.argCount = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else line.Fail("unknown function attribute '" + key.text + "'");
    }
    return function;
}

// option = "NAME" bool|real|string|N "VALUE"
OptionDefinition ReadOptionLine(const Line& line) {
    std::vector<Token> values = line.Values();
    if (values.size() != 3) line.Fail("expected option = \"NAME\" KIND \"VALUE\"");
    OptionDefinition option;
    option.name = values[0].text;
    if (values[1].IsWord("bool")) option.kind = 0;
    else if (values[1].IsWord("real")) option.kind = 1;
    else if (values[1].IsWord("string")) option.kind = 2;
    else option.kind = static_cast<int32_t>(ToInt(values[1], line, INT32_MIN, INT32_MAX));
    option.value = Base64(values[2].text);
    return option;
}

void ReadExtension(const Section& section, Game& game) {
    ExtensionModel& model = game.State<ExtensionModel>();
    game.ChunkFor("EXTN");
    game.AtFinish("extensions", 15, WriteExtensions);
    if (section.args.size() != 1) section.Fail("expected [extension NAME] or [extension none]");
    if (section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail("an empty extension slot has no lines");
        model.packages.emplace_back();
        return;
    }
    PackageDefinition package;
    package.name = section.args[0].text;
    for (const Line& line : section.lines) {
        const std::string key = line.Key();
        if (key == "file") {
            package.files.push_back(ReadFileLine(line));
        } else if (key == "function") {
            if (package.files.empty()) line.Fail("a function belongs to the file = line before it");
            package.files.back().functions.push_back(ReadFunctionLine(line));
        } else if (key == "option") {
            package.options.push_back(ReadOptionLine(line));
        } else if (key == "version" || key == "tag" || key == "text") {
            const Token value = SingleValue(line);
            (key == "version" ? package.version : key == "tag" ? package.tag : package.fourth) = value.text;
        } else {
            line.Fail("unknown extension line '" + key + "'");
        }
    }
    model.packages.push_back(std::move(package));
}

SectionRegistration s_extension("extension", ReadExtension);

}  // namespace

}  // namespace gamebuild
