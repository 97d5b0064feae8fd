// The gpu_* built-ins: render and sampler states, draw depth, sprite
// culling, the state stack, the scissor rectangle and the whole state as a
// ds_map. Setters change pending values only; they reach GL with the next
// batch. Setters answer -1, getters their value (0 or -1 when refused).
#include <initializer_list>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Function/Function_DS.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr const char* kNoArguments = "%s() - shouldn't take any arguments";
constexpr const char* kCmpFuncMessage = "Invalid argument cmp_func - should be one of the cmpfunc_* constants";
constexpr const char* kStencilOpMessage = "Invalid argument stencil_op - should be one of the stencilop_* constants";

// How a render-state setter reads its one argument.
enum class Read { Int, Bool, CmpFunc, StencilOp };

// One row describes a whole setter: the state it writes, how its argument is converted and
// checked, and the message for a wrong argument count. F_SetRenderState supplies the shared
// behaviour, so a new simple setter needs a row, an index and a table entry, but no new function.
struct RenderSetter {
    int state;
    Read read;
    const char* countMessage;
};

// Rows are picked by position through RenderSetterIndex, so both lists must keep the same order.
// SET_ZFUNC is 3 and so takes the fourth row. A row inserted in one list only would make every
// later setter write the wrong state, and the compiler wouldn't notice.
constexpr RenderSetter kRenderSetters[] = {
    {rs::BLENDENABLE, Read::Int,
     "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
    {rs::ZTESTENABLE, Read::Int,
     "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {rs::ZWRITEENABLE, Read::Bool,
     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
    {rs::ZFUNC, Read::Int, "gpu_set_zfunc() - should be passed a single parameter"},
    {rs::CULLMODE, Read::Int, "gpu_set_cullmode() - should be passed a single parameter"},
    {rs::ALPHATESTENABLE, Read::Bool,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {rs::ALPHATESTREF, Read::Int,
     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    {rs::STENCILENABLE, Read::Bool, "gpu_set_stencil_enable() - should be passed a single parameter"},
    {rs::STENCILFUNC, Read::CmpFunc, "gpu_set_stencil_func() - should be given a single parameter"},
    {rs::STENCILREF, Read::Int, "gpu_set_stencil_ref() - should be given a single parameter"},
    {rs::STENCILREADMASK, Read::Int, "gpu_set_stencil_read_mask() - should be given a single parameter"},
    {rs::STENCILWRITEMASK, Read::Int, "gpu_set_stencil_write_mask() - should be given a single parameter"},
    {rs::STENCILFAIL, Read::StencilOp, "gpu_set_stencil_fail() - should be passed a single parameter"},
    {rs::STENCILZFAIL, Read::StencilOp, "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
    {rs::STENCILPASS, Read::StencilOp, "gpu_set_stencil_pass() - should be passed a single parameter"},
};
enum RenderSetterIndex {
    SET_BLENDENABLE, SET_ZTESTENABLE, SET_ZWRITEENABLE, SET_ZFUNC, SET_CULLMODE, SET_ALPHATESTENABLE,
    SET_ALPHATESTREF, SET_STENCILENABLE, SET_STENCILFUNC, SET_STENCILREF, SET_STENCILREADMASK,
    SET_STENCILWRITEMASK, SET_STENCILFAIL, SET_STENCILZFAIL, SET_STENCILPASS
};

// Each value of N makes a separate function with the plain handler signature, which is what the
// built-in table needs. The row is a compile-time constant, so an N outside the table fails to
// compile.
template <int N>
void F_SetRenderState(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    constexpr const RenderSetter& s = kRenderSetters[N];
    // The answer is -1 on success as well as on refusal. It is set first so that every early
    // return already has it, and a script can't use it to detect an error.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, s.countMessage)) return;
    // Read::Bool stores exactly 1 or 0, while the other kinds store the integer as given. Blend
    // enable is read as Int, so 5 is stored as 5, and its getter still answers 1 because it only
    // tests for nonzero.
    int32_t value = s.read == Read::Bool ? (Arg_GetBool(args, 0) ? 1 : 0) : Arg_GetInt32(args, 0);
    // The comparison and stencil constants share the range 1 to 8, so one test serves both and
    // only the message differs. 0 and 9 are reported and leave the state as it was. States read as
    // Int, the depth function among them, aren't range-checked here.
    if ((s.read == Read::CmpFunc || s.read == Read::StencilOp) && (value < 1 || value > 8)) {
        RuntimeError_Report("%s", s.read == Read::CmpFunc ? kCmpFuncMessage : kStencilOpMessage);
        return;
    }
    // The cast keeps the bit pattern of negative numbers. A stencil mask of -1 becomes 4294967295,
    // all 32 bits set, and the getter returns that unsigned number and not -1.
    g_RenderStateManager.SetRenderState(s.state, static_cast<uint32_t>(value));
}

// Render-state getters: 1 or 0 for switches, else the unsigned value.
struct RenderGetter {
    int state;
    bool flag;
};
// The order must match RenderGetterIndex. It isn't the order of the setters: stencil enable is row
// 3 here and row 7 there, so a SET_ index must never be used with this table. The four blend
// factors at the end have no row among the setters, because they are written together through
// GPU_SetBlendFactors.
constexpr RenderGetter kRenderGetters[] = {
    {rs::BLENDENABLE, true},      {rs::ZTESTENABLE, true},      {rs::ZWRITEENABLE, true},
    {rs::STENCILENABLE, true},    {rs::ALPHATESTENABLE, true},  {rs::ZFUNC, false},
    {rs::CULLMODE, false},        {rs::ALPHATESTREF, false},    {rs::STENCILFUNC, false},
    {rs::STENCILREF, false},      {rs::STENCILREADMASK, false}, {rs::STENCILWRITEMASK, false},
    {rs::STENCILFAIL, false},     {rs::STENCILZFAIL, false},    {rs::STENCILPASS, false},
    {rs::SRCBLEND, false},        {rs::DESTBLEND, false},       {rs::SRCBLENDALPHA, false},
    {rs::DESTBLENDALPHA, false},
};
enum RenderGetterIndex {
    GET_BLENDENABLE, GET_ZTESTENABLE, GET_ZWRITEENABLE, GET_STENCILENABLE, GET_ALPHATESTENABLE, GET_ZFUNC,
    GET_CULLMODE, GET_ALPHATESTREF, GET_STENCILFUNC, GET_STENCILREF, GET_STENCILREADMASK, GET_STENCILWRITEMASK,
    GET_STENCILFAIL, GET_STENCILZFAIL, GET_STENCILPASS, GET_SRCBLEND, GET_DESTBLEND, GET_SRCBLENDALPHA,
    GET_DESTBLENDALPHA
};

// Built like F_SetRenderState, one function for each row. It reads the value held by
// g_RenderStateManager, which is the same place the setters write to, so a script sees its own
// change at once.
template <int N>
void F_GetRenderState(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    constexpr const RenderGetter& g = kRenderGetters[N];
    // A refused call answers 0, which for a switch looks the same as off. The reported message is
    // what sets the two apart.
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 0, 0, kNoArguments)) return;
    const uint32_t value = g_RenderStateManager.GetRenderState(g.state);
    // Switches are reduced to 1 or 0 whatever nonzero number was stored. Other values go through
    // double, which holds every 32-bit unsigned number exactly.
    RValue_InitReal(&result, g.flag ? (value != 0 ? 1 : 0) : static_cast<double>(value));
}

// ---- Sampler states: one form for all stages, an _ext form for one ----

enum class SamplerValue { Filter, Repeat, Int, Float, Aniso };

// One row serves four built-ins: set and get, each for all stages or for one. The value kind
// chooses the conversion in SetSampler and its inverse in SamplerResult, so the two switches have
// to be changed together.
struct SamplerAccess {
    // The getter always reads this state. The setter writes it for the Int, Float and Aniso kinds
    // only. Filter and Repeat write a fixed pair of states and don't look at this field, which
    // then names the one of the pair that the getter reads.
    int state;
    SamplerValue value;
    const char* setMessage;
    const char* setExtMessage;
    const char* getMessage;
    const char* getExtMessage;
    bool refusedAsMinusOne;  // the getter answers -1 until it has a value
};

// Ends in a line break because it goes to the console as it stands, unlike the messages passed to
// RuntimeError_Report.
constexpr const char* kAnisoRange = "gpu_set_tex_max_aniso() - value must be between 1 and 16\n";

// The order must match SamplerIndex, which picks the row at compile time. The last field is false
// for filter and repeat, whose getters answer 0 when refused, and true for the rest, where 0 could
// be a real setting and -1 marks the refusal.
constexpr SamplerAccess kSamplers[] = {
    {rs::MAGFILTER, SamplerValue::Filter, "gpu_set_texfilter() - should be passed a single parameter",
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)",
     "gpu_get_texfilter() - shouldn't take any arguments",
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", false},
    {rs::ADDRESSU, SamplerValue::Repeat, "gpu_set_texrepeat() - should be passed a single parameter",
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)",
     "gpu_get_texrepeat() - shouldn't take any arguments",
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", false},
    {rs::MIPFILTER, SamplerValue::Int, "gpu_set_texmipfilter() - should be passed a single parameter",
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
     "gpu_get_texmipfilter() - shouldn't take any arguments",
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index", true},
    {rs::MIPBIAS, SamplerValue::Float, "gpu_set_texmipbias() - should be passed a single parameter",
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
     "gpu_get_texmipbias() - shouldn't take any parameters",
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index", true},
    {rs::MIPMIP, SamplerValue::Float, "gpu_set_texminmip() - should be passed a single parameter",
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
     "gpu_get_texminmip() - shouldn't take any parameters",
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", true},
    {rs::MAXMIP, SamplerValue::Float, "gpu_set_texmaxmip() - should be passed a single parameter",
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
     "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_texmaxmip_ext() - should take stage index",
     true},
    {rs::MAXANISO, SamplerValue::Aniso, "gpu_set_texmaxaniso() - should be passed a single parameter",
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)",
     "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_texmaxaniso_ext() - should take stage index",
     true},
    {rs::MIPENABLE, SamplerValue::Int, "gpu_set_texmipenable() - should be passed a single parameter",
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
     "gpu_get_texmipenable() - shouldn't take any parameters",
     "gpu_get_texmipenable_ext() - should take stage index", true},
};
// Positions in kSamplers, from TEX_FILTER at 0 to TEX_MIPENABLE at 7. Add a new name at the same
// place in both lists.
enum SamplerIndex { TEX_FILTER, TEX_REPEAT, TEX_MIPFILTER, TEX_MIPBIAS, TEX_MINMIP, TEX_MAXMIP, TEX_ANISO, TEX_MIPENABLE };

// Stage -1 means all eight.
void SetSampler(const SamplerAccess& a, int stage, RValue* args, int valueIndex) {
    switch (a.value) {
        case SamplerValue::Filter: {
            const uint32_t on = Arg_GetBool(args, valueIndex) ? 1 : 0;
            // One switch sets both the magnifying and the minifying filter to the same value. That
            // is why the getter can answer from the magnifying filter alone.
            GPU_SetSamplerState(stage, rs::MAGFILTER, on);
            GPU_SetSamplerState(stage, rs::MINFILTER, on);
            break;
        }
        case SamplerValue::Repeat: {
            // The meaning is turned round on the way in, because the state counts clamping: repeat
            // on stores 0 and repeat off stores 1. SamplerResult turns it back by answering 1 for
            // a stored 0. Both axes get the same value.
            const uint32_t clamp = Arg_GetBool(args, valueIndex) ? 0 : 1;
            GPU_SetSamplerState(stage, rs::ADDRESSU, clamp);
            GPU_SetSamplerState(stage, rs::ADDRESSV, clamp);
            break;
        }
        case SamplerValue::Int:
            GPU_SetSamplerState(stage, a.state, static_cast<uint32_t>(Arg_GetInt32(args, valueIndex)));
            break;
        case SamplerValue::Float:
            // Sampler states are 32-bit integers, so a float is stored through GPU_FloatBits and
            // read back through GPU_BitsFloat. A plain cast would drop the fraction and turn a
            // bias of 0.5 into 0.
            GPU_SetSamplerState(stage, a.state, GPU_FloatBits(Arg_GetFloat(args, valueIndex)));
            break;
        case SamplerValue::Aniso: {
            const int32_t value = Arg_GetInt32(args, valueIndex);
            // 1 and 16 are accepted, 0 and 17 are not. A refused value only prints a console line,
            // with no runtime error, and the stages keep their former setting.
            if (value < 1 || value > 16) {
                g_RunnerConsole->Output("%s", kAnisoRange);
                return;
            }
            GPU_SetSamplerState(stage, a.state, static_cast<uint32_t>(value));
            break;
        }
    }
}

// The inverse of SetSampler for a single stage. It needs a real stage index: the -1 that
// SetSampler accepts for all stages has no meaning for a read.
double SamplerResult(const SamplerAccess& a, int stage) {
    const uint32_t value = g_RenderStateManager.GetSamplerState(stage, a.state);
    switch (a.value) {
        // Only a stored 1 counts as linear filtering. Any other number that reached the state by
        // another way is answered as 0.
        case SamplerValue::Filter: return value == 1 ? 1 : 0;
        case SamplerValue::Repeat: return value == 0 ? 1 : 0;
        case SamplerValue::Float: return GPU_BitsFloat(value);
        // Serves Int and Aniso, which are stored unconverted. A negative number set through an Int
        // sampler comes back as a large unsigned one.
        default: return static_cast<double>(value);
    }
}

// Also keeps -1 out. Without this test a script that passes -1 to an _ext setter would reach the
// all-stages case of SetSampler and change every stage.
bool ValidStage(int32_t stage) { return stage >= 0 && stage < rs::STAGE_COUNT; }

// The form for all stages: the value is the only argument, so it is read from args[0]. The answer
// is -1 whether or not the value was accepted.
template <int N>
void F_SetSampler(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSamplers[N].setMessage)) return;
    SetSampler(kSamplers[N], -1, args, 0);
}

// The form for one stage: the stage comes first, so the value is read from args[1]. A stage out of
// range is skipped without a message, and the answer of -1 doesn't show it.
template <int N>
void F_SetSamplerExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kSamplers[N].setExtMessage)) return;
    const int32_t stage = Arg_GetInt32(args, 0);
    if (ValidStage(stage)) SetSampler(kSamplers[N], stage, args, 1);
}

// Reads stage 0 on behalf of all stages. After a call of the plain setter they agree, but if an
// _ext setter has since changed stage 3, this getter doesn't show it.
template <int N>
void F_GetSampler(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    const SamplerAccess& a = kSamplers[N];
    // The refusal answer is set before the count is checked, so it stands whenever the call ends
    // early.
    RValue_InitReal(&result, a.refusedAsMinusOne ? -1 : 0);
    if (!Arg_CheckCount(argc, 0, 0, a.getMessage)) return;
    RValue_InitReal(&result, SamplerResult(a, 0));
}

template <int N>
void F_GetSamplerExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const SamplerAccess& a = kSamplers[N];
    RValue_InitReal(&result, a.refusedAsMinusOne ? -1 : 0);
    if (!Arg_CheckCount(argc, 1, 1, a.getExtMessage)) return;
    const int32_t stage = Arg_GetInt32(args, 0);
    // For a stage out of range the preset answer remains, with no message: -1 for most samplers, 0
    // for filter and repeat. For those two the 0 can't be told from a switch that is off.
    if (ValidStage(stage)) RValue_InitReal(&result, SamplerResult(a, stage));
}

// ---- Setters with several arguments or an array of them ----

// The values of a call that passes either `count` arguments or one array:
// the array must hold exactly `count` items, or at least that many when
// `atLeast`. Null after reporting the matching message.
RValue* ArgsOrArray(int argc, RValue* args, int count, bool atLeast, const char* countMessage,
                    const char* arrayMessage) {
    // A single argument is always taken as the array form. That works because every caller asks
    // for at least 2 values, so one argument can never be a complete list.
    if (argc == 1) {
        const RValueArray* array = RValue_IsArray(&args[0]) ? args[0].arr : nullptr;
        // A value that isn't an array gets length -1, and the null test refuses it with the same
        // message as an array of the wrong size.
        const int32_t length = array != nullptr ? array->Length() : -1;
        // With a count of 2 and `atLeast`, an array of 3 passes and its third item is ignored.
        // With an exact count of 4, both 3 and 5 items are refused.
        if (array == nullptr || (atLeast ? length < count : length != count)) {
            RuntimeError_Report("%s", arrayMessage);
            return nullptr;
        }
        // The pointer leads into the script's own array, not to a copy. Callers read from it
        // during the call and must neither keep nor free it. Since items and arguments are both
        // RValues in a row, the Arg_Get functions work on either.
        return array->items;
    }
    if (argc != count) {
        RuntimeError_Report("%s", countMessage);
        return nullptr;
    }
    return args;
}

// Takes enable, colour, start and end, either as four arguments or as an array of exactly four.
// F_GetFog returns its array in the same order, so a saved result can be passed back in whole.
void F_SetFog(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    RValue* v = ArgsOrArray(argc, args, 4, false,
                            "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                            "gpu_set_fog() - invalid array (must be 4 values)");
    if (v == nullptr) return;
    GPU_SetFog(Arg_GetInt32(v, 0), static_cast<uint32_t>(Arg_GetInt32(v, 1)), Arg_GetFloat(v, 2), Arg_GetFloat(v, 3));
}

void F_SetBlendMode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    GPU_SetBlendMode(Arg_GetInt32(args, 0));
}

void F_SetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // The only caller that accepts a longer array. With [5, 6, 9] the factors are 5 and 6, and the
    // 9 is never looked at.
    RValue* v = ArgsOrArray(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                            "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (v == nullptr) return;
    const auto src = static_cast<uint32_t>(Arg_GetInt32(v, 0)), dest = static_cast<uint32_t>(Arg_GetInt32(v, 1));
    // The same two factors are used for colour and for alpha, and the closing false marks them as
    // not separate. F_SetBlendModeExtSepAlpha passes four factors of its own with true.
    GPU_SetBlendFactors(src, dest, src, dest, false);
}

void F_SetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    RValue* v = ArgsOrArray(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                            "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (v == nullptr) return;
    GPU_SetBlendFactors(static_cast<uint32_t>(Arg_GetInt32(v, 0)), static_cast<uint32_t>(Arg_GetInt32(v, 1)),
                        static_cast<uint32_t>(Arg_GetInt32(v, 2)), static_cast<uint32_t>(Arg_GetInt32(v, 3)), true);
}

void F_SetBlendEquation(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "gpu_set_blendequation() - should be passed a single parameter")) return;
    const int32_t equation = Arg_GetInt32(args, 0);
    // One equation serves colour and alpha, so it is passed twice with the separate flag off. The
    // number is the script's constant. Converting it to the stored form is left to
    // GPU_SetBlendEquations, and the getters convert back through GPU_BlendEquationToScript.
    GPU_SetBlendEquations(equation, equation, false);
}

void F_SetBlendEquationSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "gpu_set_blendequation() - should be passed two parameters")) return;
    GPU_SetBlendEquations(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), true);
}

void F_SetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    RValue* v = ArgsOrArray(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                            "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (v == nullptr) return;
    // Each channel is on for any nonzero integer. The four answers of F_GetColourWriteEnable come
    // in the same order, so its array can be passed back here unchanged.
    GPU_SetColourWrite(Arg_GetInt32(v, 0) != 0, Arg_GetInt32(v, 1) != 0, Arg_GetInt32(v, 2) != 0,
                       Arg_GetInt32(v, 3) != 0);
}

void F_SetDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"))
        return;
    // The depth lives in the global GR_Depth and not among the states of g_RenderStateManager. The
    // same holds for GR_SpriteCull below, so the generic setter and getter templates can't serve
    // either of them.
    GR_Depth = Arg_GetFloat(args, 0);
}

void F_SetSpriteCull(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "gpu_set_sprite_cull() - should be given a single parameter")) return;
    GR_SpriteCull = Arg_GetBool(args, 0);
}

// ---- Getters of composite values ----

void ReturnNumbers(RValue& result, std::initializer_list<double> values) {
    // The numbers of a braced list exist only until the end of the statement that makes the call.
    // Pass the braces directly in the call, as the getters here do, and don't keep the pointer.
    CreateRealArray(&result, static_cast<int>(values.size()), values.begin());
}

void F_GetDepth(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, 0);
    if (Arg_CheckCount(argc, 0, 0, kNoArguments)) RValue_InitReal(&result, GR_Depth);
}

void F_GetSpriteCull(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, 0);
    if (Arg_CheckCount(argc, 0, 0, kNoArguments)) RValue_InitReal(&result, GR_SpriteCull ? 1 : 0);
}

// The start and end are stored as float bits and must be read through GPU_BitsFloat, since a plain
// cast would give huge meaningless numbers. The enable state is reduced to 1 or 0, and the colour
// is returned as the stored unsigned number.
void F_GetFog(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const RenderStateManager& m = g_RenderStateManager;
    ReturnNumbers(result, {m.GetRenderState(rs::FOGENABLE) != 0 ? 1.0 : 0.0,
                           static_cast<double>(m.GetRenderState(rs::FOGCOLOR)),
                           GPU_BitsFloat(m.GetRenderState(rs::FOGSTART)), GPU_BitsFloat(m.GetRenderState(rs::FOGEND))});
}

// A refused call answers -1 and not 0 as most simple getters do, which keeps it apart from a blend
// mode numbered 0.
void F_GetBlendMode(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (Arg_CheckCount(argc, 0, 0, kNoArguments)) RValue_InitReal(&result, GPU_GetBlendMode());
}

// Shortens the lists below. The conversion to double is needed because a braced list of doubles
// doesn't accept a 32-bit integer variable without a cast.
double State(int id) { return static_cast<double>(g_RenderStateManager.GetRenderState(id)); }

// Returns the two colour factors only. After separate alpha factors have been set,
// F_GetBlendModeExtSepAlpha is the one that shows all four. A refused call answers the number -1
// in place of an array.
void F_GetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (Arg_CheckCount(argc, 0, 0, kNoArguments)) ReturnNumbers(result, {State(rs::SRCBLEND), State(rs::DESTBLEND)});
}

void F_GetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 0, 0, kNoArguments)) return;
    ReturnNumbers(result,
                  {State(rs::SRCBLEND), State(rs::DESTBLEND), State(rs::SRCBLENDALPHA), State(rs::DESTBLENDALPHA)});
}

void F_GetBlendEquation(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 0, 0, kNoArguments)) return;
    // The stored operation isn't the script's constant, so it is converted back before it is
    // returned.
    RValue_InitReal(&result, GPU_BlendEquationToScript(g_RenderStateManager.GetRenderState(rs::BLENDOP)));
}

// Returns the colour equation and then the alpha equation, each converted on its own. A refused
// call gives -1, while the single form above gives 0.
void F_GetBlendEquationSepAlpha(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 0, 0, kNoArguments)) return;
    const RenderStateManager& m = g_RenderStateManager;
    ReturnNumbers(result, {static_cast<double>(GPU_BlendEquationToScript(m.GetRenderState(rs::BLENDOP))),
                           static_cast<double>(GPU_BlendEquationToScript(m.GetRenderState(rs::BLENDOPALPHA)))});
}

void F_GetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 0, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    // The four switches share one mask, with bits 1, 2, 4 and 8 in the order of the setter's
    // arguments. A mask of 5 gives [1, 0, 1, 0].
    const uint32_t mask = g_RenderStateManager.GetRenderState(rs::COLORWRITEENABLE);
    ReturnNumbers(result, {(mask & 1) ? 1.0 : 0.0, (mask & 2) ? 1.0 : 0.0, (mask & 4) ? 1.0 : 0.0,
                           (mask & 8) ? 1.0 : 0.0});
}

// ---- State stack, scissor and the whole state ----

void F_PushState(RValue&, CInstance*, CInstance*, int, RValue*) { g_RenderStateManager.PushState(); }

void F_PopState(RValue&, CInstance*, CInstance*, int, RValue*) { g_RenderStateManager.PopState(false); }

void F_GetScissor(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int x, y, w, h;
    Graphics::GetScissor(&x, &y, &w, &h);
    RValue rect;
    Struct_NewPlain(&rect);
    // Rooted before the members are added, since the struct is held only by a local value until it
    // is moved to the result.
    GCTempRoot root(rect.obj);
    rect.obj->AddReal("x", x);
    rect.obj->AddReal("y", y);
    rect.obj->AddReal("w", w);
    rect.obj->AddReal("h", h);
    // The old content of the result is released before it is overwritten. The local rect isn't
    // freed afterwards, because from then on the result holds the struct.
    RValue_Free(&result);
    result = rect;
}

void F_SetScissor(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc == 4) {
        const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
        const int32_t w = Arg_GetInt32(args, 2), h = Arg_GetInt32(args, 3);
        // Batched drawing has to go out under the old rectangle, so the flush comes before the
        // change. In the reverse order, sprites drawn before the call would be cut by the new
        // rectangle.
        Graphics::Flush();
        Graphics::SetScissor(x, y, w, h);
        return;
    }
    // Any count other than 4 or 1 is ignored without a message. The table registers this built-in
    // with -1, so the handler sorts the forms out itself.
    if (argc != 1) return;
    Graphics::Flush();
    ZZObjectBase* rect = Arg_GetStruct(args, 0);
    if (rect == nullptr) return;
    // Takes the struct that F_GetScissor returns, so a saved rectangle can be restored in one
    // call. All four members are required: if one is missing, the rectangle stays as it is, though
    // the batch has already been flushed.
    RValue* members[4] = {rect->FindMember("x"), rect->FindMember("y"), rect->FindMember("w"), rect->FindMember("h")};
    for (RValue* m : members)
        if (m == nullptr) return;
    // The argument readers take a list and an index. Each member is passed as a list of one value
    // with index 0, which gives it the same conversion as a direct argument.
    Graphics::SetScissor(Arg_GetInt32(members[0], 0), Arg_GetInt32(members[1], 0), Arg_GetInt32(members[2], 0),
                         Arg_GetInt32(members[3], 0));
}

void F_GetState(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t index = GPU_CreateStateMap();
    // A negative index means no map was made, and the result is then left untouched. Otherwise the
    // script receives an ordinary ds_map handle, which F_SetState accepts.
    if (index >= 0) DS_ReturnHandle(result, REFKIND_DS_MAP, index);
}

void F_SetState(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
    // Held until the function returns, so it covers both the lookup and the use of the map. The
    // pointer from DS_GetMap is only borrowed, and ending the lock between the two steps would
    // leave it unprotected.
    DsLockScope lock;
    const CDS_Map* map = DS_GetMap(Arg_GetInt32(args, 0));
    if (map == nullptr) {
        RuntimeError_Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    GPU_ApplyStateMap(map);
}

// A count of -1 marks the built-ins that accept more than one form, either separate arguments or a
// single array or struct, and check argc themselves. Several names share one handler: the colour
// and color spellings, and the tex_filter and tex_repeat names with their older-style texfilter
// and texrepeat forms. A change to such a handler therefore affects both names.
constexpr BuiltinTableEntry kGPUStateBuiltins[] = {
    {"gpu_set_blendenable", F_SetRenderState<SET_BLENDENABLE>, 1},
    {"gpu_set_ztestenable", F_SetRenderState<SET_ZTESTENABLE>, 1},
    {"gpu_set_zwriteenable", F_SetRenderState<SET_ZWRITEENABLE>, 1},
    {"gpu_set_zfunc", F_SetRenderState<SET_ZFUNC>, 1},
    {"gpu_set_depth", F_SetDepth, 1},
    {"gpu_set_cullmode", F_SetRenderState<SET_CULLMODE>, 1},
    {"gpu_set_sprite_cull", F_SetSpriteCull, 1},
    {"gpu_set_fog", F_SetFog, -1},
    {"gpu_set_blendmode", F_SetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_SetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1},
    {"gpu_set_blendequation", F_SetBlendEquation, 1},
    {"gpu_set_blendequation_sepalpha", F_SetBlendEquationSepAlpha, 2},
    {"gpu_set_colourwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_colorwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", F_SetRenderState<SET_ALPHATESTENABLE>, 1},
    {"gpu_set_alphatestref", F_SetRenderState<SET_ALPHATESTREF>, 1},
    {"gpu_set_stencil_enable", F_SetRenderState<SET_STENCILENABLE>, 1},
    {"gpu_set_stencil_func", F_SetRenderState<SET_STENCILFUNC>, 1},
    {"gpu_set_stencil_ref", F_SetRenderState<SET_STENCILREF>, 1},
    {"gpu_set_stencil_read_mask", F_SetRenderState<SET_STENCILREADMASK>, 1},
    {"gpu_set_stencil_write_mask", F_SetRenderState<SET_STENCILWRITEMASK>, 1},
    {"gpu_set_stencil_fail", F_SetRenderState<SET_STENCILFAIL>, 1},
    {"gpu_set_stencil_depth_fail", F_SetRenderState<SET_STENCILZFAIL>, 1},
    {"gpu_set_stencil_pass", F_SetRenderState<SET_STENCILPASS>, 1},
    {"gpu_set_tex_filter", F_SetSampler<TEX_FILTER>, 1},
    {"gpu_set_texfilter", F_SetSampler<TEX_FILTER>, 1},
    {"gpu_set_tex_filter_ext", F_SetSamplerExt<TEX_FILTER>, 2},
    {"gpu_set_texfilter_ext", F_SetSamplerExt<TEX_FILTER>, 2},
    {"gpu_set_tex_repeat", F_SetSampler<TEX_REPEAT>, 1},
    {"gpu_set_texrepeat", F_SetSampler<TEX_REPEAT>, 1},
    {"gpu_set_tex_repeat_ext", F_SetSamplerExt<TEX_REPEAT>, 2},
    {"gpu_set_texrepeat_ext", F_SetSamplerExt<TEX_REPEAT>, 2},
    {"gpu_set_tex_mip_filter", F_SetSampler<TEX_MIPFILTER>, 1},
    {"gpu_set_tex_mip_filter_ext", F_SetSamplerExt<TEX_MIPFILTER>, 2},
    {"gpu_set_tex_mip_bias", F_SetSampler<TEX_MIPBIAS>, 1},
    {"gpu_set_tex_mip_bias_ext", F_SetSamplerExt<TEX_MIPBIAS>, 2},
    {"gpu_set_tex_min_mip", F_SetSampler<TEX_MINMIP>, 1},
    {"gpu_set_tex_min_mip_ext", F_SetSamplerExt<TEX_MINMIP>, 2},
    {"gpu_set_tex_max_mip", F_SetSampler<TEX_MAXMIP>, 1},
    {"gpu_set_tex_max_mip_ext", F_SetSamplerExt<TEX_MAXMIP>, 2},
    {"gpu_set_tex_max_aniso", F_SetSampler<TEX_ANISO>, 1},
    {"gpu_set_tex_max_aniso_ext", F_SetSamplerExt<TEX_ANISO>, 2},
    {"gpu_set_tex_mip_enable", F_SetSampler<TEX_MIPENABLE>, 1},
    {"gpu_set_tex_mip_enable_ext", F_SetSamplerExt<TEX_MIPENABLE>, 2},
    {"gpu_get_blendenable", F_GetRenderState<GET_BLENDENABLE>, 0},
    {"gpu_get_ztestenable", F_GetRenderState<GET_ZTESTENABLE>, 0},
    {"gpu_get_zwriteenable", F_GetRenderState<GET_ZWRITEENABLE>, 0},
    {"gpu_get_stencil_enable", F_GetRenderState<GET_STENCILENABLE>, 0},
    {"gpu_get_alphatestenable", F_GetRenderState<GET_ALPHATESTENABLE>, 0},
    {"gpu_get_zfunc", F_GetRenderState<GET_ZFUNC>, 0},
    {"gpu_get_cullmode", F_GetRenderState<GET_CULLMODE>, 0},
    {"gpu_get_alphatestref", F_GetRenderState<GET_ALPHATESTREF>, 0},
    {"gpu_get_stencil_func", F_GetRenderState<GET_STENCILFUNC>, 0},
    {"gpu_get_stencil_ref", F_GetRenderState<GET_STENCILREF>, 0},
    {"gpu_get_stencil_read_mask", F_GetRenderState<GET_STENCILREADMASK>, 0},
    {"gpu_get_stencil_write_mask", F_GetRenderState<GET_STENCILWRITEMASK>, 0},
    {"gpu_get_stencil_fail", F_GetRenderState<GET_STENCILFAIL>, 0},
    {"gpu_get_stencil_depth_fail", F_GetRenderState<GET_STENCILZFAIL>, 0},
    {"gpu_get_stencil_pass", F_GetRenderState<GET_STENCILPASS>, 0},
    {"gpu_get_blendmode_src", F_GetRenderState<GET_SRCBLEND>, 0},
    {"gpu_get_blendmode_dest", F_GetRenderState<GET_DESTBLEND>, 0},
    {"gpu_get_blendmode_srcalpha", F_GetRenderState<GET_SRCBLENDALPHA>, 0},
    {"gpu_get_blendmode_destalpha", F_GetRenderState<GET_DESTBLENDALPHA>, 0},
    {"gpu_get_depth", F_GetDepth, 0},
    {"gpu_get_sprite_cull", F_GetSpriteCull, 0},
    {"gpu_get_fog", F_GetFog, 0},
    {"gpu_get_blendmode", F_GetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendequation", F_GetBlendEquation, 0},
    {"gpu_get_blendequation_sepalpha", F_GetBlendEquationSepAlpha, 0},
    {"gpu_get_colourwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_tex_filter", F_GetSampler<TEX_FILTER>, 0},
    {"gpu_get_texfilter", F_GetSampler<TEX_FILTER>, 0},
    {"gpu_get_tex_filter_ext", F_GetSamplerExt<TEX_FILTER>, 1},
    {"gpu_get_texfilter_ext", F_GetSamplerExt<TEX_FILTER>, 1},
    {"gpu_get_tex_repeat", F_GetSampler<TEX_REPEAT>, 0},
    {"gpu_get_texrepeat", F_GetSampler<TEX_REPEAT>, 0},
    {"gpu_get_tex_repeat_ext", F_GetSamplerExt<TEX_REPEAT>, 1},
    {"gpu_get_texrepeat_ext", F_GetSamplerExt<TEX_REPEAT>, 1},
    {"gpu_get_tex_mip_filter", F_GetSampler<TEX_MIPFILTER>, 0},
    {"gpu_get_tex_mip_filter_ext", F_GetSamplerExt<TEX_MIPFILTER>, 1},
    {"gpu_get_tex_mip_bias", F_GetSampler<TEX_MIPBIAS>, 0},
    {"gpu_get_tex_mip_bias_ext", F_GetSamplerExt<TEX_MIPBIAS>, 1},
    {"gpu_get_tex_min_mip", F_GetSampler<TEX_MINMIP>, 0},
    {"gpu_get_tex_min_mip_ext", F_GetSamplerExt<TEX_MINMIP>, 1},
    {"gpu_get_tex_max_mip", F_GetSampler<TEX_MAXMIP>, 0},
    {"gpu_get_tex_max_mip_ext", F_GetSamplerExt<TEX_MAXMIP>, 1},
    {"gpu_get_tex_max_aniso", F_GetSampler<TEX_ANISO>, 0},
    {"gpu_get_tex_max_aniso_ext", F_GetSamplerExt<TEX_ANISO>, 1},
    {"gpu_get_tex_mip_enable", F_GetSampler<TEX_MIPENABLE>, 0},
    {"gpu_get_tex_mip_enable_ext", F_GetSamplerExt<TEX_MIPENABLE>, 1},
    {"gpu_push_state", F_PushState, 0},
    {"gpu_pop_state", F_PopState, 0},
    {"gpu_get_scissor", F_GetScissor, 0},
    {"gpu_set_scissor", F_SetScissor, -1},
    {"gpu_get_state", F_GetState, 0},
    {"gpu_set_state", F_SetState, 1},
};

}  // namespace

// Makes all names of the table known in one call. Every template instance is created by being
// named in the table, so a row in kRenderSetters or kSamplers has no effect for scripts until an
// entry there refers to it.
void GPUState_RegisterBuiltins() { Builtin_RegisterTable(kGPUStateBuiltins); }
