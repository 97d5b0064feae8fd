/*
 * Lays the parsed code model out as the CODE, VARI, FUNC, SCPT and GLOB chunks. Passes over the
 * model first number the records, fix instruction positions and branch offsets, place the blocks
 * and collect the reference sites by name; the chunks are written after that. The writing pass
 * finds patched words and labels by chunk position, so the sizes computed earlier must match the
 * bytes it emits exactly. Code indices are positions in the record list, and the script and global
 * lists are resolved against them.
 */
#include "tools/gamebuild/asm/CodeLayout.h"

#include <algorithm>
#include <map>
#include <set>

#include "Files/Code/VM_Opcodes.h"
#include "tools/gamebuild/HeaderSection.h"
#include "tools/gamebuild/asm/LineTables.h"

namespace gamebuild::asm_ {

namespace {

// One CODE record: a unit's block, or an entry inside it.
struct Record {
    std::string name;
    // Index into model.units; an entry's record shares it with the unit whose block it lies in.
    size_t unit;
    // Byte offset into the unit's block: 0 for the unit itself, and for an entry until the
    // instruction positions are known.
    uint32_t start;
    int32_t args, locals, flags;
    Line line;
};

// Where everything lies inside the CODE chunk.
struct Layout {
    std::vector<std::vector<uint32_t>> positions;  // per unit: byte offset of each instruction in its block
    std::vector<uint32_t> blockSize;               // per unit
    std::vector<uint32_t> blockAt;                 // per unit: chunk position of its block
};

// The old opcode byte of a new-format word (bytecode version 14 and below).
uint32_t LegacyWord(const Instruction& in) {
    // The old format numbers the operations differently in the low five bits of the opcode byte.
    // The top three bits of that byte carry over unchanged, except for popz, which is replaced as
    // a whole.
    uint32_t word = in.word;
    uint32_t opcode = word >> 24;
    uint32_t slot = opcode & 0x1Fu;
    uint32_t old;
    // Matched by its whole opcode before the slots are looked at: its old byte 0x9F lies in slot
    // 31, which break maps to as well.
    if (opcode == vm::OP_POPZ) return (word & 0x00FFFFFFu) | 0x9Fu << 24;
    if (slot == vm::SLOT_PUSH) old = 0;
    else if (slot == vm::SLOT_POP) old = 1;
    else if (slot == vm::SLOT_DUP) old = 2;
    else if (slot >= vm::SLOT_CONV && slot <= vm::SLOT_SHR) old = slot - 4;
    else if (slot == vm::SLOT_SET) {
        // Old bytecode has one opcode per comparison instead of a kind in bits 8 to 15. Kind 3
        // becomes slot 16 + 3 = 19, and the mask clears the kind from the word.
        uint32_t kind = (word >> 8) & 0xFFu;
        if (kind < 1 || kind > 6) in.line.Fail("set needs a comparison kind in old bytecode");
        return (word & 0x00FF00FFu) | ((opcode & 0xE0u) | (16u + kind)) << 24;
    } else if (slot >= vm::SLOT_B && slot <= vm::SLOT_EXIT) old = slot + 1;
    else if (slot == vm::SLOT_BREAK) old = 31;
    else in.line.Fail("this instruction does not exist in bytecode version 14 and below");
    return (word & 0x00FFFFFFu) | ((opcode & 0xE0u) | old) << 24;
}

int32_t ResolveCodeIndex(const ScriptEntry& entry, const std::map<std::string, int32_t>& indexOf) {
    // Without a unit name the entry's own index is used as it is, -1 unless one was set. The names
    // searched below include .entry names, so a script can start inside another unit's block.
    if (entry.code.empty()) return entry.index;
    auto it = indexOf.find(entry.code);
    if (it == indexOf.end()) entry.line.Fail("no code unit is named '" + entry.code + "'");
    return it->second;
}

// The chunk position of a reference site and of the word patched there.
struct Site {
    // The position the chain counts from and to. It can differ from the patched word: with an
    // instruction at 100 and its operand at 104, a variable's site is 100, a function's 104 in the
    // new format and 100 in the old.
    uint32_t at;
    uint32_t word;
    // Points into the model's units, so their code must not be resized while sites exist.
    const Instruction* instruction;
};

// The runner's loader resolves a function name through the script slots,
// the extension functions and the built-ins, and stops the game at one that
// none of them has. A code unit's name is none of them unless a script slot
// is named after it: such a reference is refused here, at its first use.
void CheckCodeUnitReferences(const CodeModel& model, const std::map<std::string, int32_t>& indexOf,
                             const std::map<std::string, std::vector<Site>>& functionSites) {
    std::set<std::string> slots;
    for (const ScriptEntry& entry : model.scripts)
        if (entry.name) slots.insert(*entry.name);
    for (const auto& [name, sites] : functionSites) {
        // Names that are no code unit are left alone here; CheckCalls deals with unknown ones.
        if (indexOf.count(name) == 0 || slots.count(name) != 0) continue;
        const std::string message = "function '" + name + "' is code unit '" + name +
                                    "', which no [scripts] entry makes a script (add " + name + " = " + name +
                                    " to [scripts])";
        // A name that was declared but that no instruction uses has no source line to report.
        if (sites.empty()) throw Error(message);
        sites[0].instruction->line.Fail(message);
    }
}

} // namespace

void WriteCodeChunks(Game& game, CodeModel& model) {
    if (model.units.empty() && model.scripts.empty() && model.globals.empty() && model.variables.empty() &&
        model.functions.empty()) {
        // With nothing to write the chunks stay untouched, which leaves room for a game that
        // supplies them through [chunk] sections.
        return;
    }
    bool newFormat = game.State<HeaderSettings>().bytecodeVersion > vm::LAST_OLD_FORMAT_VERSION;

    // Records in code-index order: each unit, then its entries.
    std::vector<Record> records;
    // Code index by name. Units and entries share one set of names: a unit with two entries takes
    // 0, 1 and 2, and the next unit gets 3.
    std::map<std::string, int32_t> indexOf;
    for (size_t u = 0; u < model.units.size(); ++u) {
        const CodeUnit& unit = model.units[u];
        auto add = [&](const std::string& name, uint32_t start, int32_t args, int32_t locals, int32_t flags) {
            // The index is taken before the record is appended, so it is the position the record
            // is about to get.
            if (!indexOf.emplace(name, static_cast<int32_t>(records.size())).second) {
                unit.line.Fail("code unit '" + name + "' is defined twice");
            }
            records.push_back(Record{name, u, start, args, locals, flags, unit.line});
        };
        add(unit.name, 0, unit.args, unit.locals, unit.flags);
        // An old record is a name and a size, with no field for a start inside the block.
        if (!newFormat && !unit.entries.empty()) unit.line.Fail(".entry needs bytecode version 15 or above");
        for (const Entry& entry : unit.entries) add(entry.name, 0, entry.args, entry.locals, entry.flags);
    }

    // Instruction positions and branch offsets.
    Layout layout;
    for (CodeUnit& unit : model.units) {
        std::vector<uint32_t> positions;
        uint32_t pos = 0;
        for (const Instruction& in : unit.code) {
            positions.push_back(pos);
            // A raw word takes four bytes; other instructions add four per data word. writeBlock
            // must emit the same amounts, or every later position is off.
            pos += in.raw ? 4 : 4 + 4 * static_cast<uint32_t>(in.extra.size());
        }
        for (size_t i = 0; i < unit.code.size(); ++i) {
            Instruction& in = unit.code[i];
            if (in.raw) continue;
            uint8_t opcode = static_cast<uint8_t>(in.word >> 24);
            // A popenv with 0xF0 in bits 16 to 23 is the exit form, which has no target; writing
            // an offset into it would destroy the mark.
            bool branch = opcode == vm::OP_B || opcode == vm::OP_BT || opcode == vm::OP_BF || opcode == vm::OP_PUSHENV ||
                          (opcode == vm::OP_POPENV && ((in.word >> 16) & 0xFFu) != 0xF0u);
            if (!branch) continue;
            int32_t offset = in.rawOffset;
            if (!in.label.empty()) {
                auto it = unit.labels.find(in.label);
                if (it == unit.labels.end()) in.line.Fail("no label '" + in.label + "' in " + unit.name);
                // A label after the last instruction has the index code.size() and no position of
                // its own, so it stands for the end of the block.
                uint32_t target = it->second < positions.size() ? positions[it->second] : pos;
                // Counted in words from the branch instruction itself: from byte 8 to a label at
                // byte 20 gives 3, and the way back gives -3.
                offset = (static_cast<int32_t>(target) - static_cast<int32_t>(positions[i])) / 4;
            }
            // A negative offset is stored as two's complement within the mask; the opcode and
            // other bits outside it stay.
            in.word = (in.word & ~vm::BRANCH_OFFSET_MASK) | (static_cast<uint32_t>(offset) & vm::BRANCH_OFFSET_MASK);
        }
        layout.positions.push_back(positions);
        layout.blockSize.push_back(pos);
    }
    for (Record& record : records) {
        const CodeUnit& unit = model.units[record.unit];
        if (record.name == unit.name) continue;
        for (const Entry& entry : unit.entries) {
            if (entry.name != record.name) continue;
            // Entries get their start here because positions did not exist when the records were
            // made. An .entry after the last instruction starts at the block's end.
            record.start = entry.instruction < layout.positions[record.unit].size()
                               ? layout.positions[record.unit][entry.instruction]
                               : layout.blockSize[record.unit];
        }
    }

    // Chunk positions: the offset list, the records, then the blocks.
    uint32_t headerBytes = 4 + 4 * static_cast<uint32_t>(records.size());
    std::vector<uint32_t> recordAt;
    uint32_t at = headerBytes;
    for (const Record& record : records) {
        recordAt.push_back(at);
        // A new record is 20 bytes and its block lies elsewhere. An old one is 8 bytes with the
        // block right behind it: with two records the first is at 4 + 8 = 12, and if its block has
        // 16 bytes the second is at 12 + 8 + 16 = 36.
        at += newFormat ? 20 : 8 + (record.name == model.units[record.unit].name ? layout.blockSize[record.unit] : 0);
    }
    for (size_t u = 0; u < model.units.size(); ++u) {
        if (newFormat) {
            layout.blockAt.push_back(at);
            at += layout.blockSize[u];
        } else {
            layout.blockAt.push_back(recordAt[static_cast<size_t>(indexOf[model.units[u].name])] + 8);
        }
    }

    // Reference sites by name, in chunk order.
    std::map<std::string, std::vector<Site>> variableSites, functionSites;
    // The maps iterate alphabetically, so these lists keep the record order: declared names first,
    // used or not, then others by first use.
    std::vector<std::string> variableOrder, functionOrder;
    std::map<std::string, int32_t> variableType;
    for (const VariableRecord& v : model.variables) {
        if (variableSites.emplace(v.name, std::vector<Site>{}).second) variableOrder.push_back(v.name);
    }
    for (const std::string& f : model.functions) {
        if (functionSites.emplace(f, std::vector<Site>{}).second) functionOrder.push_back(f);
    }
    for (size_t u = 0; u < model.units.size(); ++u) {
        const CodeUnit& unit = model.units[u];
        for (size_t i = 0; i < unit.code.size(); ++i) {
            const Instruction& in = unit.code[i];
            if (in.ref == RefKind::None) continue;
            // A raw reference is itself the word to patch; in an ordinary instruction it is the
            // first data word, just behind the instruction word.
            uint32_t word = layout.blockAt[u] + layout.positions[u][i] + (in.raw ? 0 : 4);
            if (in.ref == RefKind::Variable) {
                if (variableSites.emplace(in.name, std::vector<Site>{}).second) variableOrder.push_back(in.name);
                // The first use decides the type of a variable that has no declared record.
                if (variableType.find(in.name) == variableType.end()) variableType[in.name] = vm::Low16Of(in.word);
                variableSites[in.name].push_back(Site{word - 4, word, &in});
            } else {
                if (functionSites.emplace(in.name, std::vector<Site>{}).second) functionOrder.push_back(in.name);
                functionSites[in.name].push_back(Site{newFormat ? word : word - 4, word, &in});
            }
        }
    }

    // Runs before any chunk is written, but needs the sites to name the line of the first use.
    CheckCodeUnitReferences(model, indexOf, functionSites);

    // The word each site holds before the loader patches it.
    std::map<uint32_t, uint32_t> patched;
    for (auto& [name, sites] : variableSites) {
        for (size_t i = 0; i < sites.size(); ++i) {
            // Each site holds the distance to the next one of the same name, and the last holds 0:
            // sites at 100, 140 and 200 give 40, 60 and 0. Units are walked in the order their
            // blocks are placed, so distances do not go backwards.
            int64_t distance = i + 1 < sites.size() ? int64_t{sites[i + 1].at} - sites[i].at : 0;
            uint32_t flags = sites[i].instruction->refFlags & ~vm::VARREF_ID_MASK & ~vm::VARREF_KEPT;
            // The old format gives the distance one bit more, and has no access flag.
            uint32_t distanceMask = newFormat ? 0x0FFFFFFFu : 0x1FFFFFFFu;
            if (!newFormat && (flags & (vm::VARREF_ACCESS | vm::VARREF_KEPT)) != 0) {
                sites[i].instruction->line.Fail("the access flag {w} needs bytecode version 15 or above");
            }
            patched[sites[i].word] = flags | (static_cast<uint32_t>(distance) & distanceMask);
        }
    }
    for (auto& [name, sites] : functionSites) {
        for (size_t i = 0; i < sites.size(); ++i) {
            int64_t distance = i + 1 < sites.size() ? int64_t{sites[i + 1].at} - sites[i].at : 0;
            // Function references carry no flag bits; the whole word is the distance.
            patched[sites[i].word] = static_cast<uint32_t>(distance);
        }
    }

    // First occurrences are file offsets: labels bound at those sites while
    // the CODE chunk is written.
    std::map<uint32_t, LabelId> siteLabels;
    // The file offset of a site is not known yet, so a label stands in for it until bindSite meets
    // the same chunk position while writing.
    auto siteLabel = [&](uint32_t at) {
        LabelId label = game.NewLabel();
        siteLabels[at] = label;
        return label;
    };
    std::map<std::string, LabelId> firstVariable, firstFunction;
    for (auto& [name, sites] : variableSites) {
        if (!sites.empty()) firstVariable[name] = siteLabel(sites[0].at);
    }
    for (auto& [name, sites] : functionSites) {
        if (!sites.empty()) firstFunction[name] = siteLabel(sites[0].at);
    }

    // CODE.
    Chunk& code = game.ChunkFor("CODE");
    // All positions above count from the start of the chunk; bytes already in it would shift every
    // one of them.
    if (code.Pos() != 0) throw Error("the code sections and a [chunk CODE] section cannot both write the CODE chunk");
    std::vector<LabelId> recordLabels;
    code.U32(static_cast<uint32_t>(records.size()));
    for (size_t r = 0; r < records.size(); ++r) {
        recordLabels.push_back(game.NewLabel());
        code.OffsetOf(recordLabels.back());
    }
    auto bindSite = [&]() {
        auto found = siteLabels.find(code.Pos());
        if (found != siteLabels.end()) code.Bind(found->second);
    };
    auto writeBlock = [&](size_t u) {
        const CodeUnit& unit = model.units[u];
        for (size_t i = 0; i < unit.code.size(); ++i) {
            const Instruction& in = unit.code[i];
            // Must come before the word is written, since writing moves the position that the
            // label is looked up by.
            bindSite();
            if (in.raw) {
                auto found = patched.find(code.Pos());
                code.U32(found != patched.end() ? found->second : in.word);
                continue;
            }
            code.U32(newFormat ? in.word : LegacyWord(in));
            for (const uint32_t extra : in.extra) {
                bindSite();
                auto found = patched.find(code.Pos());
                // The zero the parser put in for a reference gives way to its chain word here;
                // other data words have no patch and go out as they are.
                code.U32(found != patched.end() ? found->second : extra);
            }
        }
    };
    for (size_t r = 0; r < records.size(); ++r) {
        const Record& record = records[r];
        code.Bind(recordLabels[r]);
        bool owner = record.name == model.units[record.unit].name;
        code.StringRef(record.name);
        code.U32(owner || newFormat ? layout.blockSize[record.unit] : 0);
        if (newFormat) {
            code.U16(static_cast<uint16_t>(record.locals));
            // Thirteen bits of argument count with three flag bits above: 2 arguments and flags 1
            // give 0x2002.
            code.U16(static_cast<uint16_t>((record.args & 0x1FFF) | (record.flags & 7) << 13));
            // Relative to this field, not to the record: in a record at 100 the field lies at 112,
            // so a block at 200 is stored as 88.
            code.I32(static_cast<int32_t>(layout.blockAt[record.unit]) - static_cast<int32_t>(code.Pos()));
            code.U32(record.start);
        } else if (owner) {
            // Has to follow the size at once, because blockAt was computed as the record's
            // position plus 8.
            writeBlock(record.unit);
        }
    }
    if (newFormat) {
        for (size_t u = 0; u < model.units.size(); ++u) writeBlock(u);
    }

    // VARI.
    Chunk& vari = game.ChunkFor("VARI");
    uint32_t recordCount = static_cast<uint32_t>(variableOrder.size());
    uint32_t maxLocals = 0;
    for (const CodeUnit& unit : model.units) maxLocals = std::max(maxLocals, static_cast<uint32_t>(unit.locals));
    if (newFormat) {
        // Declared counts win over the computed ones; the old format has none of these three
        // words.
        vari.U32(model.globalCount.value_or(recordCount));
        vari.U32(model.instanceCount.value_or(recordCount));
        vari.U32(model.localCount.value_or(maxLocals));
    }
    for (size_t i = 0; i < variableOrder.size(); ++i) {
        const std::string& name = variableOrder[i];
        const std::vector<Site>& sites = variableSites[name];
        vari.StringRef(name);
        if (newFormat) {
            int32_t type = variableType.count(name) ? variableType[name] : 0;
            int32_t id = static_cast<int32_t>(i);
            for (const VariableRecord& v : model.variables) {
                // A declared record overrides both the type of the first use and the id taken from
                // the list position. If a name is declared twice, the later record counts.
                if (v.name == name) {
                    type = v.type;
                    id = v.id;
                }
            }
            vari.I32(type);
            vari.I32(id);
        }
        vari.U32(static_cast<uint32_t>(sites.size()));
        // A name without uses gets a count of 0 and a plain 0 where the offset of its first site
        // would be.
        if (sites.empty()) vari.U32(0);
        else vari.OffsetOf(firstVariable[name]);
    }

    // FUNC.
    Chunk& func = game.ChunkFor("FUNC");
    if (newFormat) func.U32(static_cast<uint32_t>(functionOrder.size()));
    for (const std::string& name : functionOrder) {
        const std::vector<Site>& sites = functionSites[name];
        func.StringRef(name);
        func.U32(static_cast<uint32_t>(sites.size()));
        if (sites.empty()) func.U32(0);
        else func.OffsetOf(firstFunction[name]);
    }

    // SCPT.
    Chunk& scpt = game.ChunkFor("SCPT");
    scpt.U32(static_cast<uint32_t>(model.scripts.size()));
    std::vector<LabelId> scriptLabels;
    for (const ScriptEntry& entry : model.scripts) {
        // An empty slot is a zero offset without a body. It still takes its place in the list, so
        // the numbers of the scripts after it do not move.
        if (!entry.name) {
            scriptLabels.push_back(kNoLabel);
            scpt.U32(0);
            continue;
        }
        scriptLabels.push_back(game.NewLabel());
        scpt.OffsetOf(scriptLabels.back());
    }
    for (size_t i = 0; i < model.scripts.size(); ++i) {
        const ScriptEntry& entry = model.scripts[i];
        if (!entry.name) continue;
        // Same order as the offsets above; slots without a name were skipped, as they have no
        // label to bind.
        scpt.Bind(scriptLabels[i]);
        scpt.StringRef(*entry.name);
        scpt.I32(ResolveCodeIndex(entry, indexOf));
    }

    // GLOB.
    Chunk& glob = game.ChunkFor("GLOB");
    glob.U32(static_cast<uint32_t>(model.globals.size()));
    for (const ScriptEntry& entry : model.globals) glob.I32(ResolveCodeIndex(entry, indexOf));

    // Gives the unit for each code index, since entries make the two numberings differ. The line
    // tables use the instruction positions computed for the blocks.
    std::vector<size_t> recordUnit;
    for (const Record& record : records) recordUnit.push_back(record.unit);
    WriteLineTables(game, model, recordUnit, layout.positions);
}

} // namespace gamebuild::asm_
