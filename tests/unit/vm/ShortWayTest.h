#pragma once
// Fixture of the tests that hold the short ways code takes when it is
// prepared to the general handlers: a case runs twice, once as prepared and
// once with every instruction given the general handler of its slot (a
// store into a local keeps the local store's handler), and both runs must
// end with the same values and print the same messages.
#include <span>
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "VMTestEnv.h"
#include "tests/support/InstanceWorld.h"

class ShortWayTest : public LoadedGameTest {
protected:
    ShortWayTest() : LoadedGameTest({.objects = true}) {}

    // What a run of the script `run` of `game` ends with: its result as
    // text, then what it printed and the message of an exception that left
    // it; self and other are two instances. With `plain`, every instruction
    // of the scripts `tried` runs its general handler. `specialised` counts
    // their instructions the case is about (those `isCaseKind` names) that
    // had another handler.
    template <typename IsCaseKind>
    std::string RunGame(const std::string& game, bool plain, IsCaseKind isCaseKind, const char* tried = "run") {
        const char* const names[] = {tried};
        return RunGame(game, plain, isCaseKind, std::span<const char* const>(names));
    }
    template <typename IsCaseKind>
    std::string RunGame(const std::string& game, bool plain, IsCaseKind isCaseKind,
                        std::span<const char* const> tried) {
        if (!Load(game)) return "(load failed) " + output;
        Loaded();
        output.clear();
        specialised = 0;
        for (const char* name : tried) {
            VMBuffer* buffer = Script_Get(Script_FindIdByName(name) - 100000)->GetCode()->codeBuffer;
            buffer->Prepare();
            for (int32_t i = 0; i < buffer->instructionCount; ++i) {
                VMHandler general = GeneralHandler(buffer->ops[i].word);
                if (isCaseKind(buffer, i) && buffer->ops[i].handler != general) ++specialised;
                if (plain) buffer->ops[i].handler = buffer->unfused[i] = general;
            }
        }
        InstanceWorld world(true);
        CInstance* self = world.AddInstance(100001, 0);
        CInstance* other = world.AddInstance(100002, 0);
        RValue result;
        RValue_InitUndefined(&result);
        std::string thrown;
        try {
            Script_Run(Script_FindIdByName("run"), self, other, 0, &result, nullptr);
        } catch (const ZZQXNException& e) {
            RValue* text = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
            thrown = text != nullptr && RValue_IsString(text) ? SharedString_Text(text->str) : "(exception)";
        }
        std::string shown = RValue_IsString(&result) ? SharedString_Text(result.str)
                            : RValue_IsNumber(&result) ? std::to_string(result.real)
                                                       : "kind " + std::to_string(RValue_Kind(&result));
        RValue_Free(&result);
        return shown + "\n" + output + thrown;
    }

    // The handler an instruction has without the short ways: its slot's, or
    // for a store into a local the local store's own, which preparation
    // gives such words in place of the slot's.
    static VMHandler GeneralHandler(uint32_t word) {
        if (vm::IsPopLocalWord(word) && (word & vm::WORD_EXTRA_FLAG) != 0) return DoPopLocal;
        return g_VMHandlerTable[vm::SlotOf(word)];
    }

    // The game of a case's body, run by RunGame.
    virtual std::string RunCase(const std::string& body, bool plain) = 0;
    // Runs once the game is loaded, before its code is prepared: what the
    // code units get that the game's text cannot give them.
    virtual void Loaded() {}

    // Runs every case ({what, body}) both ways: each must take a short way
    // and end as the general handlers end it.
    template <typename Cases>
    void ExpectSameEnds(const Cases& cases) {
        for (const auto& c : cases) {
            std::string general = RunCase(c.body, true);
            std::string fast = RunCase(c.body, false);
            EXPECT_GT(specialised, 0) << c.what;
            EXPECT_EQ(fast, general) << c.what;
            EXPECT_EQ(general.find("load failed"), std::string::npos) << c.what << "\n" << general;
        }
    }

    // Each case runs prepared and plain: both must end as it expects, with
    // some of its instructions of the kind RunCase counts prepared.
    template <typename Cases>
    void ExpectEachEndsAsExpectedAndAsTheGeneralHandlersEndIt(const Cases& cases) {
        for (const auto& c : cases) {
            std::string general = RunCase(c.body, true);
            std::string fast = RunCase(c.body, false);
            EXPECT_GT(specialised, 0) << c.what;
            EXPECT_EQ(fast, general) << c.what;
            EXPECT_EQ(fast, c.expected) << c.what;
        }
    }

    int32_t specialised = 0;
};

// The code that pushes a number or a text as a value.
inline std::string Number(int n) { return "    push.i.e " + std::to_string(n) + "\n    conv.i.v\n"; }
inline std::string Text(const char* text) { return std::string("    push.s \"") + text + "\"\n    conv.s.v\n"; }
// The code that pushes the member `name` of the struct in local.o.
inline std::string MemberOfO(const char* name) {
    return std::string("    push.l.v local.o\n    push.v stacktop.") + name + "\n";
}
// A number result as a run shows it.
inline std::string ShownNumber(double value) { return std::to_string(value) + "\n"; }

// A case whose end the language's rules give too, as the run shows it
// ("" for a case that only compares the two runs).
struct CaseWithEnd {
    const char* what;
    std::string body;
    std::string expected;
};
