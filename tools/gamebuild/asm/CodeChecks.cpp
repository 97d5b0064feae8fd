// [checks off]: the code's checks are not run (see CheckSettings).
#include "tools/gamebuild/asm/CodeChecks.h"

#include "tools/gamebuild/SectionRegistry.h"

namespace gamebuild::asm_ {

namespace {

void ChecksHandler(const Section& section, Game& game) {
    if (section.args.size() != 1 || !section.args[0].IsWord("off")) section.Fail("expected [checks off]");
    // The message points at the first stray line, not at the section header.
    if (!section.lines.empty()) section.lines[0].Fail("[checks off] has no lines");
    // CheckCode reads this setting when it runs, so the section has to be handled before then.
    game.State<CheckSettings>().enabled = false;
}

SectionRegistration s_checks("checks", ChecksHandler);

} // namespace

void CheckCode(Game& game, const CodeModel& model) {
    if (!game.State<CheckSettings>().enabled) return;
    // Unknown functions in all units are reported before stack mistakes in any.
    CheckCalls(game, model);
    for (const CodeUnit& unit : model.units) CheckStack(unit);
}

} // namespace gamebuild::asm_
