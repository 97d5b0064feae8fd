// The gamepad built-ins: pad state, thresholds and dead zones, mappings and
// options. Registration also fills the mapping database.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_String.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"

namespace {

// Each handler here answers one script call: it resolves the device index in argument 0 to a pad
// object, reads or changes that object, and writes the answer into result. An index with no pad is
// not an error; the handlers test for null and mostly give a neutral answer such as 0, an empty
// string or a fixed text. Setters write straight into the pad, so a later getter on the same
// device sees the change. The mapping handlers that take no device work on one shared database
// instead. A table ties script names to handlers, and the registration function at the end
// installs it.
CGamepad* PadArg(RValue* args) { return Gamepad_Get(Arg_GetInt32(args, 0)); }

void SetReal(RValue& result, double value) { RValue_InitReal(&result, value); }
// Truth goes out as the real 1.0 or 0.0; only the option setter below answers with a script bool.
void SetTruth(RValue& result, bool value) { RValue_InitReal(&result, value ? 1.0 : 0.0); }

void F_GamepadIsSupported(RValue& result, CInstance*, CInstance*, int, RValue*) { SetReal(result, 1.0); }

void F_GamepadGetDeviceCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    SetReal(result, Gamepad_Count());
}

void F_GamepadIsConnected(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    // The null test must come first: && stops there for a missing pad, so the answer is 0 and
    // IsConnected is not called through null.
    SetTruth(result, pad != nullptr && pad->IsConnected());
}

void F_GamepadGetDescription(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    String_SetResult(result, pad != nullptr ? pad->Description() : "");
}

void F_GamepadGetButtonThreshold(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    // The setter reads its value as a float, so a threshold set to 0.1 comes back as about
    // 0.1000000015.
    SetReal(result, pad != nullptr ? pad->buttonThreshold : 0.0);
}

void F_GamepadSetButtonThreshold(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Written before the early returns, so the script gets 0 on each path: missing pad, refused
    // value and success alike.
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    // Returning before argument 1 is read means that a bad threshold for a missing pad is not
    // reported.
    if (pad == nullptr) return;
    const float threshold = Arg_GetFloat(args, 1);
    // The test is written as "not inside" so that NaN, which fails both comparisons, is refused
    // too. Both ends are allowed: 0 and 1 pass, while 1.5 is reported and the old threshold stays.
    if (!(threshold >= 0.0f && threshold <= 1.0f)) {
        RuntimeError_Report("Button threshold is outside the accepted range");
        return;
    }
    pad->buttonThreshold = threshold;
}

void F_GamepadGetAxisDeadzone(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    SetReal(result, pad != nullptr ? pad->axisDeadZone : 0.0);
}

void F_GamepadSetAxisDeadzone(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    const float deadZone = Arg_GetFloat(args, 1);
    // Same inclusive 0 to 1 test as for the button threshold, again negated to catch NaN; a
    // refused value leaves the pad's dead zone as it was.
    if (!(deadZone >= 0.0f && deadZone <= 1.0f)) {
        RuntimeError_Report("Axis dead zone is outside the accepted range");
        return;
    }
    pad->axisDeadZone = deadZone;
}

void F_GamepadButtonCount(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    SetReal(result, pad != nullptr ? pad->ButtonCount() : 0);
}

// The four button reads: device, then a button constant or device code.
template <typename Read>
void ButtonRead(RValue& result, RValue* args, Read read) {
    // The default for a missing pad, overwritten below once a read has been made.
    SetReal(result, 0.0);
    const CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    // The script's number is translated to a button code here, once for all four built-ins, so the
    // read callbacks must not translate it again.
    SetReal(result, read(*pad, Gamepad_ButtonCode(Arg_GetInt32(args, 1))));
}

void F_GamepadButtonCheck(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ButtonRead(result, args, [](const CGamepad& pad, int32_t code) { return pad.ButtonDown(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckPressed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ButtonRead(result, args, [](const CGamepad& pad, int32_t code) { return pad.ButtonPressed(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckReleased(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ButtonRead(result, args, [](const CGamepad& pad, int32_t code) { return pad.ButtonReleased(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The braces reject a narrowing conversion, so this compiles only while ButtonValue returns a
    // floating type that double can hold; an integer return type would need a cast.
    ButtonRead(result, args, [](const CGamepad& pad, int32_t code) { return double{pad.ButtonValue(code)}; });
}

void F_GamepadAxisCount(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    SetReal(result, pad != nullptr ? pad->AxisCount() : 0);
}

void F_GamepadAxisValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    const CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    // Axes have their own translation; passing the number through Gamepad_ButtonCode would be a
    // different lookup.
    SetReal(result, pad->AxisValue(Gamepad_AxisCode(Arg_GetInt32(args, 1))));
}

void F_GamepadHatValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    const CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    // Unlike buttons and axes, the hat index goes to the pad as the script gave it, with no
    // translation.
    SetReal(result, pad->HatValue(Arg_GetInt32(args, 1)));
}

void F_GamepadHatCount(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    SetReal(result, pad != nullptr ? pad->HatCount() : 0);
}

void F_GamepadRemoveMapping(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CGamepad* pad = PadArg(args)) pad->RemoveMapping();
}

void F_GamepadTestMapping(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    pad->TestMapping(Arg_GetString(args, 1));
}

void F_GamepadGetMapping(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    if (pad == nullptr) {
        String_SetResult(result, "device index out of range");
    } else {
        // Mapping() is tested first so that GetMapping() is asked for text only when there is a
        // mapping. Scripts tell the cases apart by these exact texts, so rewording them changes
        // what scripts see.
        String_SetResult(result, pad->Mapping() != nullptr ? pad->GetMapping() : "no mapping");
    }
}

void F_GamepadGetGUID(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CGamepad* pad = PadArg(args);
    if (pad == nullptr) {
        String_SetResult(result, "device index out of range");
    } else {
        // A null GUID is replaced by a text before it reaches the string result.
        String_SetResult(result, pad->GUID() != nullptr ? pad->GUID() : "none");
    }
}

void F_GamepadSetVibration(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    // Read into a local first because C++ leaves the order of evaluating call arguments open; this
    // way argument 1 is converted before argument 2.
    const float left = Arg_GetFloat(args, 1);
    pad->SetVibration(left, Arg_GetFloat(args, 2));
}

void F_GamepadEnumerate(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_GamepadAddMappingFromString(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* line = Arg_GetString(args, 0);
    GamepadMapping* mapping = GamepadMapping_Parse(line);
    if (mapping == nullptr) {
        // A null line is swapped for an empty string, since printing null with %s is undefined.
        // Nothing is added to the database on this path.
        g_RunnerConsole->Output("Unable to parse mapping string - %s\n", line != nullptr ? line : "");
        return;
    }
    GamepadMapping_AddToDatabase(mapping);
}

void F_GamepadAddMappingFromFile(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, GamepadMapping_AddFile(Arg_GetString(args, 0)));
}

void F_GamepadGetHardwareMappings(RValue& result, CInstance*, CInstance*, int, RValue*) {
    std::string text;
    // Walks the linked list from its head. Each mapping ends with a newline, the last one
    // included, and an empty database gives an empty string.
    for (const GamepadMapping* m = GamepadMapping_Head(); m != nullptr; m = m->next)
        text += GamepadMapping_ToString(m) + "\n";
    String_SetResult(result, text);
}

void F_GamepadSetColour(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetReal(result, 0.0);
    CGamepad* pad = PadArg(args);
    if (pad == nullptr) return;
    // Keeps the low 24 bits of the colour and sets bit 24 above them: 0xFF0000FF becomes
    // 0x10000FF. Black therefore arrives as 0x1000000 and not as 0.
    pad->SetColour(0x1000000u + (Arg_GetUint32(args, 1) & 0xFFFFFFu));
}

// The option name counts only when it is a string.
const char* OptionName(RValue* args) { return RValue_IsString(&args[1]) ? Arg_GetString(args, 1) : nullptr; }

void F_GamepadSetOption(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, false);
    // The index is kept in a local, rather than going through PadArg, because the failure message
    // prints it.
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Get(device);
    if (pad == nullptr) return;
    const char* name = OptionName(args);
    // The value is passed on as the script value itself, so its type is still known to SetOption.
    // The name may be null here, when argument 1 was not a string.
    if (pad->SetOption(name, &args[2])) {
        RValue_InitBool(&result, true);
    } else {
        g_RunnerConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "(null)", device);
    }
}

void F_GamepadGetOption(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    CGamepad* pad = Gamepad_Get(device);
    // Unlike the setter, this writes no default: for a missing pad or an option that is not found,
    // result stays as the caller passed it.
    if (pad == nullptr) return;
    const char* name = OptionName(args);
    if (const GamepadOption* option = pad->FindOption(name)) {
        // The answer keeps the type the option was stored with, so it need not be a real.
        RValue_CopyInto(&result, &option->value);
    } else {
        g_RunnerConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "(null)", device);
    }
}

// Each row holds the script name, its handler and the argument count, device included: vibration
// takes 3, for the device and two strengths. Handlers index args without checking argc, so a count
// must cover the highest index its handler reads. Both spellings of colour share one handler.
constexpr BuiltinTableEntry GAMEPAD_BUILTINS[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0},
    {"gamepad_is_connected", F_GamepadIsConnected, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2},
    {"gamepad_button_count", F_GamepadButtonCount, 1},
    {"gamepad_button_check", F_GamepadButtonCheck, 2},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2},
    {"gamepad_button_value", F_GamepadButtonValue, 2},
    {"gamepad_axis_count", F_GamepadAxisCount, 1},
    {"gamepad_axis_value", F_GamepadAxisValue, 2},
    {"gamepad_hat_value", F_GamepadHatValue, 2},
    {"gamepad_hat_count", F_GamepadHatCount, 1},
    {"gamepad_remove_mapping", F_GamepadRemoveMapping, 1},
    {"gamepad_test_mapping", F_GamepadTestMapping, 2},
    {"gamepad_get_mapping", F_GamepadGetMapping, 1},
    {"gamepad_get_guid", F_GamepadGetGUID, 1},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3},
    {"gamepad_enumerate", F_GamepadEnumerate, 0},
    {"gamepad_add_hardware_mapping_from_string", F_GamepadAddMappingFromString, 1},
    {"gamepad_add_hardware_mapping_from_file", F_GamepadAddMappingFromFile, 1},
    {"gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0},
    {"gamepad_set_color", F_GamepadSetColour, 2},
    {"gamepad_set_colour", F_GamepadSetColour, 2},
    {"gamepad_set_option", F_GamepadSetOption, 3},
    {"gamepad_get_option", F_GamepadGetOption, 2},
};

}  // namespace

void Gamepad_RegisterBuiltins() {
    Builtin_RegisterTable(GAMEPAD_BUILTINS);
    GamepadMapping_LoadStartupSources();
}
