// The vertex_format_* built-ins: they read their arguments, drive the format
// builder and hand formats to scripts as references.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

// Each built-in passes its own pair of texts, so an error raised in the shared AddElement still
// names the function the script called.
struct AddMessages {
    const char* notStarted;
    const char* tooMany;
};

// Shared by the adders with a fixed type and usage. The format under construction is global state,
// so these calls mean something only between vertex_format_begin and vertex_format_end.
void AddElement(int32_t type, int32_t usage, const AddMessages& messages) {
    if (VertexFormat_Building == nullptr) {
        RuntimeError_Report("%s", messages.notStarted);
        return;
    }
    // The bit starts at 1 for a new format, and 0 means none is left for another element. The test
    // above must come first, as F_VertexFormatEnd also leaves the bit at 0 and a missing format
    // would be reported as too many elements.
    if (VertexFormat_NextBit == 0) {
        RuntimeError_Report("%s", messages.tooMany);
        return;
    }
    VertexFormat_AddElement(VertexFormat_Building, type, usage);
}

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    // The script gets -1 on success as well; the format reference comes from vertex_format_end.
    RValue_InitReal(&result, -1);
    if (argc != 0) {
        RuntimeError_Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    // There is a single slot for a format under construction. Overwriting it would lose the
    // unfinished one, so a second begin is refused.
    if (VertexFormat_Building != nullptr) {
        RuntimeError_Report("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    VertexFormat_Building = new CVertexFormat;
    VertexFormat_NextBit = 1;
}

void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    if (VertexFormat_Building == nullptr) {
        RuntimeError_Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    // From here on only the returned pointer is used, both for the attributes and for the id given
    // to the script; it need not be the object that was built.
    CVertexFormat* format = VertexFormat_Register(VertexFormat_Building);
    Graphics::BuildFormatAttributes(format);
    // Emptying the slot lets the next vertex_format_begin through and makes the adders refuse
    // until then.
    VertexFormat_Building = nullptr;
    VertexFormat_NextBit = 0;
    RValue_InitRef(&result, REFKIND_VERTEX_FORMAT, format->id);
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // Drawing still queued may depend on the format, so it is flushed before the format goes.
    Graphics::Flush();
    const uint32_t id = Arg_GetUint32(args, 0);
    VertexFormat_Delete(VertexFormat_Find(static_cast<int32_t>(id)));
}

// Type 2 and usage 1 are the pair that vertex_position looks for as kFloat2 and kUsagePosition.
// The other adders pair up with their writers in the same way, so a number changed here must
// change there too.
void F_AddPosition(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement(2, 1, {"vertex_format_add_position(): haven't started a new format.",
                      "vertex_format_add_position(): Too many elements"});
}

void F_AddPosition3d(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement(3, 1, {"vertex_format_add_position_3d(): haven't started a new format.",
                      "vertex_format_add_position_3d(): Too many elements"});
}

void F_AddNormal(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement(3, 3, {"vertex_format_add_normal(): haven't started a new format.",
                      "vertex_format_add_normal(): Too many elements"});
}

void F_AddColour(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement(5, 2, {"vertex_format_add_colour(): haven't started a new format.",
                      "vertex_format_add_colour(): Too many elements"});
}

void F_AddTexcoord(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement(2, 4, {"vertex_format_add_textcoord(): haven't started a new format.",
                      "vertex_format_add_textcoord(): Too many elements"});
}

void F_AddCustom(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const int32_t type = Arg_GetInt32(args, 0);
    int32_t usage = Arg_GetInt32(args, 1);
    if (type < 1 || type > 6) {
        RuntimeError_Report("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > 14) {
        RuntimeError_Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usages 5 and 6 are stored as 4, the usage vertex_texcoord looks for, so that writer can fill
    // them if the type is 2.
    if (usage == 5 || usage == 6) usage = 4;
    // Like its sisters it needs a format under construction; it has no limit
    // on the element count.
    if (VertexFormat_Building == nullptr) {
        RuntimeError_Report("vertex_format_add_custom(): haven't started a new format.");
        return;
    }
    VertexFormat_AddElement(VertexFormat_Building, type, usage);
}

// An unknown format ends without a message and leaves the result unset here.
void F_VertexFormatGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    const int32_t id = Arg_GetRefValidated(args, 0, REFKIND_VERTEX_FORMAT, nullptr, false, false);
    const CVertexFormat* format = VertexFormat_Find(id);
    if (format == nullptr) return;
    RValue info;
    Struct_NewPlain(&info);
    // Adding members and building the array allocate more objects, and the root keeps the new
    // struct from being collected meanwhile. Each element struct below gets its own root for the
    // same reason.
    GCTempRoot root(info.obj);
    info.obj->AddInt("stride", format->stride);
    info.obj->AddInt("num_elements", format->elementCount);
    RValue elements;
    RValue_NewArray(&elements);
    for (int i = 0; i < format->elementCount; ++i) {
        const VertexFormatElement& e = format->elements[i];
        RValue element;
        Struct_NewPlain(&element);
        GCTempRoot elementRoot(element.obj);
        element.obj->AddInt("usage", e.usage);
        element.obj->AddInt("type", e.type);
        element.obj->AddInt("size", VertexFormat_TypeSize(e.type));
        element.obj->AddInt("offset", e.offset);
        Array_WriteSlot(&elements, &element, nullptr, i);
        // Drops the local's hold once the array slot has the struct.
        RValue_Free(&element);
    }
    info.obj->AddValue("elements", &elements);
    RValue_Free(&elements);
    // The struct passes to the script through the result, so info is not freed here as the array
    // was.
    result = info;
}

// Both spellings of colour share one routine, as do texcoord and textcoord.
constexpr BuiltinTableEntry kVertexFormatBuiltins[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
    {"vertex_format_add_position", F_AddPosition, 0},
    {"vertex_format_add_position_3d", F_AddPosition3d, 0},
    {"vertex_format_add_colour", F_AddColour, 0},
    {"vertex_format_add_color", F_AddColour, 0},
    {"vertex_format_add_normal", F_AddNormal, 0},
    {"vertex_format_add_texcoord", F_AddTexcoord, 0},
    {"vertex_format_add_textcoord", F_AddTexcoord, 0},
    {"vertex_format_add_custom", F_AddCustom, 2},
    {"vertex_format_get_info", F_VertexFormatGetInfo, 1},
};

}  // namespace

void VertexFormat_RegisterBuiltins() { Builtin_RegisterTable(kVertexFormatBuiltins); }
