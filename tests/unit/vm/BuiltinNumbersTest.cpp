// The built-in instance variables that are numbers on the instance (x,
// speed, image_index ...) are read and written by self, other and the
// built-in scope in a short way: what every variable of the instance holds
// afterwards, and every message for values that are not numbers or
// variables that cannot be set, are those of the general handlers (the same
// code with the scope taken from the stack).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/InstanceWorld.h"
#include "SourceLines.h"
#include "TryHook.h"
#include "VMTestEnv.h"

namespace {

// How a script names the variable: the scope in the instruction word (the
// short handlers) or taken from the stack (the general ones).
struct Form {
    const char* label;
    const char* scope;      // in the word
    int32_t stackScope;     // the same scope from the stack
    bool onOther;           // the variable is other's
};
const Form kForms[] = {
    {"self", "self", -1, false},
    {"other", "other", -2, true},
    {"builtin", "builtin", -1, false},
};

// Writes argument0 into the variable, then reads it back.
std::string WriteThenRead(const std::string& name, const std::string& variable, int32_t stackScope) {
    std::string push = stackScope == 0 ? "" : "    push.i.e " + std::to_string(stackScope) + "\n";
    std::string suffix = stackScope == 0 ? "" : "{s}";
    return "[script " + name + " args=1]\n    push.v arg.argument0\n" + push + "    pop.v.v " + variable + suffix +
           "\n" + push + "    push.v " + variable + suffix + "\n    ret.v\n";
}

// A script that runs `body` (which leaves one value) in a try block and
// returns that value, or the message of what the body threw: the throw is
// caught inside the VM, which releases what the body left on the stack.
// `declares` names the script's arguments and locals (" args=1 locals=2").
std::string Caught(const std::string& name, const std::string& body, const std::string& declares = "") {
    return "[script " + name + declares + R"(]
    b main
    push.v stacktop.message
    b leave
main:
)" + kTryCatchAtFour + body + R"(leave:
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    ret.v
)";
}

std::string ScriptName(const char* variable, const Form& form, bool general) {
    return std::string(general ? "general_" : "short_") + form.label + "_" + variable;
}

class BuiltinNumbers : public VMTest {
protected:
    // A game with, for every built-in number variable and every form, the
    // script in its short and its general shape.
    std::string Game(const std::vector<const char*>& variables) {
        std::string game;
        for (const char* variable : variables) {
            for (const Form& form : kForms) {
                std::string named = std::string(form.scope) + "." + variable;
                game += WriteThenRead(ScriptName(variable, form, false), named, 0);
                game += WriteThenRead(ScriptName(variable, form, true), named, form.stackScope);
            }
        }
        return game;
    }

    // Runs a script on `target` as self or as other (the other one an
    // instance that must stay as it is); the result, or the message of the
    // error it raised.
    std::string RunOn(const std::string& script, CInstance* target, bool onOther, RValue argument) {
        CInstance* bystander = Moving(nextId++);
        std::string untouched = State(bystander);
        RValue result;
        RValue_InitUndefined(&result);
        std::string text;
        try {
            EXPECT_TRUE(Script_Run(Script_FindIdByName(script.c_str()), onOther ? bystander : target,
                                   onOther ? target : bystander, 1, &result, &argument))
                << script;
            text = Describe(result);
        } catch (const ZZQXNException& e) {
            RValue* message = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
            text = message != nullptr && RValue_IsString(message) ? SharedString_Text(message->str) : "(error)";
        }
        RValue_Free(&result);
        EXPECT_EQ(State(bystander), untouched) << script;
        return text;
    }

    static std::string Describe(const RValue& value) {
        char text[64];
        if (RValue_IsNumber(&value)) std::snprintf(text, sizeof text, "%.9g", value.real);
        else if (RValue_IsString(&value)) return SharedString_Text(value.str);
        else std::snprintf(text, sizeof text, "kind %u", value.kind & KIND_MASK);
        return text;
    }

    // Every built-in number variable as its getter gives it, and the flags
    // (bounding box out of date, untransformed ...).
    static std::string State(CInstance* instance) {
        std::string state;
        for (int32_t id = 0; id < g_BuiltinInstanceVariableCount; ++id) {
            if (g_BuiltinVariables[id].numberField == nullptr) continue;
            RValue value;
            RValue_InitUnset(&value);
            g_BuiltinVariables[id].getter(instance, NO_INDEX, &value);
            if (RValue_IsNumber(&value)) state += std::string(g_BuiltinVariables[id].name) + "=" + Describe(value) + " ";
            RValue_Free(&value);
        }
        return state + "flags=" + std::to_string(instance->m_Instflags) +
               " carry=" + std::to_string(instance->i_framecarry);
    }

    // An instance in motion, turned and animated, the same every time.
    CInstance* Moving(int32_t id) {
        CInstance* instance = world.AddInstance(id, -1);
        for (auto [name, value] : {std::pair{"x", 3.0}, {"y", 4.0}, {"speed", 2.0}, {"direction", 30.0},
                                   {"image_index", 1.5}, {"image_xscale", 2.0}, {"depth", 10.0}}) {
            RValue v;
            RValue_InitReal(&v, value);
            Variable_BuiltIn_Set(instance, Variable_BuiltIn_Find(name), NO_INDEX, &v);
        }
        return instance;
    }

    InstanceWorld world{true};
    int32_t nextId = 100001;
};

std::vector<const char*> NumberVariables() {
    std::vector<const char*> names;
    for (int32_t id = 0; id < g_BuiltinInstanceVariableCount; ++id) {
        if (g_BuiltinVariables[id].numberField != nullptr) names.push_back(g_BuiltinVariables[id].name);
    }
    return names;
}

// Every number variable, written and read through each scope with numbers
// that the setters wrap, round to a float or take apart into components:
// the instance ends as the general handlers leave it, side effects
// included (the speeds a direction works out, the box marked out of date).
TEST_F(BuiltinNumbers, ShortWritesAndReadsLeaveWhatTheGeneralOnesLeave) {
    std::vector<const char*> variables = NumberVariables();
    for (const char* expected : {"x", "y", "hspeed", "vspeed", "speed", "direction", "image_index", "image_angle",
                                 "image_alpha", "depth", "gravity"}) {
        EXPECT_NE(std::find_if(variables.begin(), variables.end(),
                               [&](const char* name) { return std::strcmp(name, expected) == 0; }),
                  variables.end())
            << expected << " has no number field";
    }
    ASSERT_TRUE(Load(Game(variables))) << output;
    const double values[] = {12.5, -90, 370.25, 0, 0.1, 1e10};
    for (const char* variable : variables) {
        for (const Form& form : kForms) {
            for (double value : values) {
                CInstance* viaShort = Moving(nextId++);
                CInstance* viaGeneral = Moving(nextId++);
                RValue argument;
                RValue_InitReal(&argument, value);
                std::string shortResult = RunOn(ScriptName(variable, form, false), viaShort, form.onOther, argument);
                std::string generalResult = RunOn(ScriptName(variable, form, true), viaGeneral, form.onOther, argument);
                SCOPED_TRACE(std::string(form.label) + "." + variable + " = " + std::to_string(value));
                EXPECT_EQ(shortResult, generalResult);
                EXPECT_EQ(State(viaShort), State(viaGeneral));
            }
        }
    }
}

// Values that are not numbers, variables that cannot be set, and a self
// that is a struct take the general handlers: the same results and the
// same messages, word for word, whichever form names the variable.
TEST_F(BuiltinNumbers, OtherWritesGiveTheGeneralResultsAndMessages) {
    const struct {
        const char* variable;
        const char* value;  // code that pushes the value written
    } cases[] = {
        {"x", "push.s \"12\"\n    conv.s.v"},
        {"x", "push.s \"left\"\n    conv.s.v"},
        {"speed", "push.b true\n    conv.b.v"},
        {"direction", "push.i 7\n    conv.i.v"},
        {"image_index", "push.v builtin.undefined"},
        {"image_angle", "push.d 0\n    push.d 0\n    div.d.d\n    conv.d.v"},
        {"image_number", "push.d 3\n    conv.d.v"},
        {"bbox_left", "push.d 3\n    conv.d.v"},
        {"id", "push.d 3\n    conv.d.v"},
    };
    std::string game;
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const Form& form : kForms) {
            for (bool general : {false, true}) {
                std::string name = ScriptName(cases[i].variable, form, general) + std::to_string(i);
                std::string variable = std::string(form.scope) + "." + cases[i].variable;
                std::string push = general ? "    push.i.e " + std::to_string(form.stackScope) + "\n" : "";
                std::string suffix = general ? "{s}" : "";
                game += Caught(name, "    " + std::string(cases[i].value) + "\n" + push + "    pop.v.v " + variable +
                                         suffix + "\n" + push + "    push.v " + variable + suffix + "\n");
            }
        }
    }
    ASSERT_TRUE(Load(game)) << output;
    RValue none;
    RValue_InitUndefined(&none);
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const Form& form : kForms) {
            CInstance* viaShort = Moving(nextId++);
            CInstance* viaGeneral = Moving(nextId++);
            std::string shortResult =
                RunOn(ScriptName(cases[i].variable, form, false) + std::to_string(i), viaShort, form.onOther, none);
            std::string generalResult =
                RunOn(ScriptName(cases[i].variable, form, true) + std::to_string(i), viaGeneral, form.onOther, none);
            SCOPED_TRACE(std::string(form.label) + "." + cases[i].variable + " = " + cases[i].value);
            EXPECT_EQ(shortResult, generalResult);
            EXPECT_EQ(State(viaShort), State(viaGeneral));
        }
    }
}

// Number operations on built-in variables, each a sequence the VM may run
// in one go (V = V + a, V = V * 2, V = V - x, V = V + self's d, b = V / 4,
// a branch on V < 0.5, V + argument0 left for the sum returned), in a try
// block that returns the message of an error a setter raises. `V` stands
// for the variable as the form names it; `pushScope` is the scope pushed
// before each of its pushes and pops (none for the scope in the word).
std::string Operations(const std::string& name, const std::string& v, const std::string& x,
                       const std::string& pushScope) {
    std::string body = R"(    push.v arg.argument0
    pop.v.v local.a
    <P>push.v <V>
    push.l.v local.a
    add.v.v
    <P>pop.v.v <V>
    <P>push.v <V>
    push.i.e 2
    mul.i.v
    <P>pop.v.v <V>
    <P>push.v <V>
    <P>push.v <X>
    sub.v.v
    <P>pop.v.v <V>
    push.l.v local.a
    pop.v.v self.d
    <P>push.v <V>
    push.v self.d
    add.v.v
    <P>pop.v.v <V>
    <P>push.v <V>
    push.i.e 4
    div.i.v
    pop.v.v local.b
    <P>push.v <V>
    push.d 0.5
    set.d.v lt
    bf high
    push.l.v local.b
    push.i 1000
    add.i.v
    pop.v.v local.b
high:
    <P>push.v <V>
    push.v arg.argument0
    add.v.v
    push.l.v local.b
    add.v.v
)";
    auto replace = [&](const std::string& from, const std::string& to) {
        for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size())) {
            body.replace(at, from.size(), to);
        }
    };
    replace("<P>", pushScope.empty() ? "" : "push.i.e " + pushScope + "\n    ");
    replace("<V>", v);
    replace("<X>", x);
    return Caught(name, body, " args=1 locals=2");
}

// A script `make_<variable>` that gives back a struct with members of the
// built-in's name, x and d.
std::string StructMaker(const char* variable) {
    std::string game =
        std::string("[script make_") + variable + " locals=1]\n    call.i @@NewObject@@ 0\n    pop.v.v local.o\n";
    for (auto [member, value] : {std::pair{std::string(variable), 3}, {"x", 4}, {"d", 5}}) {
        game += "    push.i.e " + std::to_string(value) + "\n    conv.i.v\n    push.l.v local.o\n    pop.v.v stacktop." +
                member + "\n";
    }
    return game + "    push.l.v local.o\n    ret.v\n";
}

// For every variable, its operations in the short and the general shape
// for each form on self, and its struct maker.
std::string OperationsGame(const std::vector<const char*>& variables) {
    std::string game;
    for (const char* variable : variables) {
        game += StructMaker(variable);
        for (const Form& form : kForms) {
            if (form.onOther) continue;
            const std::string v = std::string(form.scope) + "." + variable;
            const std::string x = std::string(form.scope) + ".x";
            game += Operations(ScriptName(variable, form, false), v, x, "");
            game += Operations(ScriptName(variable, form, true), v + "{s}", x + "{s}", std::to_string(form.stackScope));
        }
    }
    return game;
}

// Every number variable through those sequences, named by self's scope and
// the built-in scope in the word (which the VM may run in one go) and with
// the scope from the stack (which it runs one instruction at a time): the
// same result, the same instance afterwards, the same message for a NaN
// that a setter refuses (image_angle's), whatever the values.
TEST_F(BuiltinNumbers, OperationsOnThemLeaveWhatTheGeneralOnesLeave) {
    std::vector<const char*> variables = NumberVariables();
    ASSERT_TRUE(Load(OperationsGame(variables))) << output;
    const double values[] = {12.5, -90, 370.25, 0, 0.1, 1e10, std::nan("")};
    for (const char* variable : variables) {
        for (const Form& form : kForms) {
            if (form.onOther) continue;
            for (double value : values) {
                CInstance* viaShort = Moving(nextId++);
                CInstance* viaGeneral = Moving(nextId++);
                RValue argument;
                RValue_InitReal(&argument, value);
                std::string shortResult = RunOn(ScriptName(variable, form, false), viaShort, false, argument);
                std::string generalResult = RunOn(ScriptName(variable, form, true), viaGeneral, false, argument);
                SCOPED_TRACE(std::string(form.label) + "." + variable + " with " + std::to_string(value));
                EXPECT_EQ(shortResult, generalResult);
                EXPECT_EQ(State(viaShort), State(viaGeneral));
            }
        }
    }
}

// The same operations with a struct as self, whose members of the
// built-ins' names they then read and write: the same results and the
// same members afterwards as the general handlers give.
TEST_F(BuiltinNumbers, OperationsOnAStructsMembersOfTheirNamesLeaveWhatTheGeneralOnesLeave) {
    std::vector<const char*> variables = NumberVariables();
    ASSERT_TRUE(Load(OperationsGame(variables))) << output;
    auto members = [](const RValue& holder, const char* variable) {
        std::string text;
        for (const char* name : {variable, "x", "d"}) {
            RValue* member = holder.obj->FindMember(name);
            text += std::string(name) + "=" + (member != nullptr ? Describe(*member) : "none") + " ";
        }
        return text;
    };
    const double values[] = {12.5, -90, 0, 1e10, std::nan("")};
    for (const char* variable : variables) {
        for (const Form& form : kForms) {
            if (form.onOther) continue;
            for (double value : values) {
                RValue viaShort = Run((std::string("make_") + variable).c_str());
                RValue viaGeneral = Run((std::string("make_") + variable).c_str());
                ASSERT_TRUE(RValue_IsObject(&viaShort) && RValue_IsObject(&viaGeneral)) << variable;
                RValue argument;
                RValue_InitReal(&argument, value);
                std::string shortResult = RunOn(ScriptName(variable, form, false),
                                                reinterpret_cast<CInstance*>(viaShort.obj), false, argument);
                std::string generalResult = RunOn(ScriptName(variable, form, true),
                                                  reinterpret_cast<CInstance*>(viaGeneral.obj), false, argument);
                SCOPED_TRACE(std::string(form.label) + "." + variable + " on a struct with " + std::to_string(value));
                EXPECT_EQ(shortResult, generalResult);
                EXPECT_EQ(members(viaShort, variable), members(viaGeneral, variable));
                RValue_Free(&viaShort);
                RValue_Free(&viaGeneral);
            }
        }
    }
}

// image_angle = image_angle + a with a NaN, which the setter refuses with an
// error: the caught error's call stack names the line of the store, where
// the one-instruction-at-a-time code raises it, not the line where the
// sequence begins.
TEST_F(BuiltinNumbers, AnErrorASetterRaisesInASequenceNamesTheStore) {
    ASSERT_TRUE(Load("[script angle args=1 locals=1]\n" + std::string(kShowCaughtAtFour) + kTryCatchAtFour + R"(    push.v arg.argument0
    pop.v.v local.a
    push.v self.image_angle
    push.l.v local.a
    add.v.v
    pop.v.v self.image_angle
    exit.i
)")) << output;
    CCode* code = Script_Get(Script_FindIdByName("angle") - 100000)->GetCode();
    ASSERT_NE(code, nullptr);
    const int32_t add = LastPositionOf(code->codeBuffer, "add.v.v");
    ASSERT_GT(add, 16);
    RValue argument;
    RValue_InitReal(&argument, std::nan(""));
    output.clear();
    {
        // Source lines 1 to 5 (texts L0 to L4): the code before the
        // sequence, the push of image_angle, the local's push, the add and
        // the store.
        SourceLines lines(code, {add - 16, add - 8, add, add + 4});
        EXPECT_EQ(RunOn("angle", Moving(nextId++), false, argument), "caught");
    }
    EXPECT_NE(output.find("Attempting to set image angle to NaN"), std::string::npos) << output;
    EXPECT_NE(output.find(" at qxn_Script_angle (line 5) - L4\n"), std::string::npos) << output;
}

// With a struct as self, x is the struct's own member: written and read
// as any member, never as an instance's position.
TEST_F(BuiltinNumbers, AStructsMemberOfABuiltinsNameIsAMember) {
    ASSERT_TRUE(Load(R"(
[script in_struct locals=1]
    call.i @@NewObject@@ 0
    pop.v.v local.s
    push.l.v local.s
    pushenv done direct
    push.d 2.5
    conv.d.v
    pop.v.v self.x
    push.v self.x
    push.v builtin.x
    add.v.v
    pop.v.v self.y
done:
    popenv exit
    push.l.v local.s
    push.v stacktop.y
    ret.v
)")) << output;
    CInstance* instance = Moving(nextId++);
    std::string before = State(instance);
    RValue none;
    RValue_InitUndefined(&none);
    EXPECT_EQ(RunOn("in_struct", instance, false, none), "5");
    EXPECT_EQ(State(instance), before);
}

} // namespace
