#include "tools/gamebuild/asm/LineTables.h"

#include <map>
#include <string>

#include "tools/gamebuild/Source.h"

namespace gamebuild::asm_ {

namespace {

// Bytes of the UTF-8 sequence a byte starts, counted as the runner counts
// them when it turns a character position into a line: by the lead byte
// alone.
size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// The character position (in code points) where each line of a text
// starts: element N - 1 for line N. The text ends at its first NUL, as the
// runner reads it; lines past that have no position.
struct LineStarts {
    std::vector<int32_t> starts{0};
    int32_t length = 0;  // code points in the text

    explicit LineStarts(const std::string& text) {
        size_t at = 0;
        while (at < text.size() && text[at] != '\0') {
            if (text[at] == '\n') starts.push_back(length + 1);
            size_t next = at + SequenceLength(static_cast<unsigned char>(text[at]));
            for (++at; at < next && at < text.size() && text[at] != '\0'; ++at) {}
            ++length;
        }
    }
    // A line beyond the text gets the text's length, a position that has no line.
    int32_t Of(int line) const {
        return line >= 1 && static_cast<size_t>(line) <= starts.size() ? starts[static_cast<size_t>(line) - 1] : length;
    }
};

} // namespace

void WriteLineTables(Game& game, const CodeModel& model, const std::vector<size_t>& recordUnit,
                     const std::vector<std::vector<uint32_t>>& positions) {
    if (recordUnit.empty() || game.FindDebugChunk("DBGI") || game.FindDebugChunk("SCPT")) return;
    const SourceFiles& files = game.State<SourceFiles>();

    // One text per source file; units name theirs by their section's file.
    std::map<std::string, LineStarts> starts;
    std::map<std::string, LabelId> textRecords;
    for (const CodeUnit& unit : model.units) {
        auto text = files.texts.find(unit.line.file);
        if (text == files.texts.end() || starts.count(unit.line.file)) continue;
        starts.emplace(unit.line.file, LineStarts(text->second));
        textRecords[unit.line.file] = game.NewLabel();
    }

    // DBGI: one line table per unit with code, shared by the unit's entries.
    std::vector<int32_t> tableOf(model.units.size(), -1);
    std::vector<size_t> tableUnits;
    for (size_t u = 0; u < model.units.size(); ++u) {
        if (model.units[u].code.empty() || starts.count(model.units[u].line.file) == 0) continue;
        tableOf[u] = static_cast<int32_t>(tableUnits.size());
        tableUnits.push_back(u);
    }
    Chunk& dbgi = game.NewDebugChunk("DBGI");
    dbgi.U32(static_cast<uint32_t>(recordUnit.size()));
    for (size_t unit : recordUnit) dbgi.I32(tableOf[unit]);
    dbgi.U32(static_cast<uint32_t>(tableUnits.size()));
    std::vector<LabelId> tableLabels;
    for (size_t t = 0; t < tableUnits.size(); ++t) {
        tableLabels.push_back(game.NewLabel());
        dbgi.OffsetOf(tableLabels.back());
    }
    for (size_t t = 0; t < tableUnits.size(); ++t) {
        const CodeUnit& unit = model.units[tableUnits[t]];
        const LineStarts& lines = starts.at(unit.line.file);
        dbgi.Bind(tableLabels[t]);
        dbgi.U32(static_cast<uint32_t>(2 * unit.code.size()));
        for (size_t i = 0; i < unit.code.size(); ++i) {
            dbgi.U32(positions[tableUnits[t]][i]);
            dbgi.I32(lines.Of(unit.code[i].line.number));
        }
    }

    // SCPT: per code index the record of its file's text.
    Chunk& scpt = game.NewDebugChunk("SCPT");
    scpt.U32(static_cast<uint32_t>(recordUnit.size()));
    for (size_t unit : recordUnit) {
        auto record = textRecords.find(model.units[unit].line.file);
        if (record == textRecords.end()) scpt.U32(0);
        else scpt.OffsetOf(record->second);
    }
    for (const auto& [file, record] : textRecords) {
        LabelId text = game.NewLabel();
        scpt.Bind(record);
        scpt.OffsetOf(text);
        scpt.Bind(text);
        scpt.CString(files.texts.at(file));
        scpt.Align(4);
    }
}

} // namespace gamebuild::asm_
