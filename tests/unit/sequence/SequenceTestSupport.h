#pragma once
// Reading and writing the properties of sequence objects as scripts do
// (through the accessor the VM reaches), and the built-ins registered once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/ErrorState.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sequence/AnimCurve.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/ValueMakers.h"

namespace sequence_test {

// Names of built-in variables ("visible") are kept under the variable's id.
inline RValue* PropertyCell(ZZObjectBase* object, const char* name) {
    int32_t id = g_ValueRoutines.findBuiltInVariable(name);
    if (id < 0) id = g_ValueRoutines.findSlotId(name);
    RValue* cell = id >= 0 ? object->FindMemberById(id) : nullptr;
    if (!cell && id >= 0 && object->prototype) cell = object->prototype->FindMemberById(id);
    EXPECT_NE(cell, nullptr) << name;
    return cell;
}

inline RValue Read(ZZObjectBase* object, const char* name, int32_t index = NO_INDEX) {
    RValue out;
    RValue_InitUndefined(&out);
    if (RValue* cell = PropertyCell(object, name)) RValue_ReadOrGetProperty(&out, cell, AsInstance(object), index);
    return out;
}

inline void Write(ZZObjectBase* object, const char* name, RValue value, int32_t index = NO_INDEX) {
    if (RValue* cell = PropertyCell(object, name)) RValue_AssignOrSetProperty(cell, &value, AsInstance(object), index);
    RValue_Free(&value);
}

inline double Number(const RValue& v) { return v.real; }
inline std::string Text(const RValue& v) { return RValue_IsString(&v) ? SharedString_Text(v.str) : "<not a string>"; }
// The text a property reads as, with the read's own reference released.
inline std::string ReadText(ZZObjectBase* object, const char* name, int32_t index = NO_INDEX) {
    RValue value = Read(object, name, index);
    std::string text = Text(value);
    RValue_Free(&value);
    return text;
}

// The objects of an array value.
inline std::vector<ZZObjectBase*> Objects(const RValue& v) {
    std::vector<ZZObjectBase*> out;
    if (!RValue_IsArray(&v) || !v.arr) return out;
    for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(RValue_IsObject(&v.arr->items[i]) ? v.arr->items[i].obj : nullptr);
    return out;
}

inline std::vector<double> Numbers(const RValue& v) {
    std::vector<double> out;
    if (!RValue_IsArray(&v) || !v.arr) return out;
    for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(v.arr->items[i].real);
    return out;
}

// An array value of objects.
inline RValue ArrayOf(const std::vector<RValue>& items) {
    RValue v;
    RValue_NewArray(&v);
    if (!items.empty()) Array_Resize(v.arr, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) v.arr->items[i] = items[i];
    return v;
}

// The built-ins registered (a loaded game's end frees them), and errors
// shown as a game without code shows them (a loaded game raises them as
// script exceptions).
inline void RegisterBuiltinsOnce() {
    if (Builtin_FindId("sequence_create") < 0) RegisterQXNBuiltins();
    Error_SetCodeLoaded(false);
}

// A table curve of one linear channel from (0, 0) to (1, 10).
inline CAnimCurve* RampCurve() {
    auto* channel = new CAnimCurveChannel();
    auto** points = static_cast<CCurvePoint**>(MemoryManager::Alloc(sizeof(CCurvePoint*) * 2, __FILE__, __LINE__, true));
    for (int i = 0; i < 2; ++i) {
        points[i] = new CCurvePoint();
        points[i]->posx = static_cast<float>(i);
        points[i]->value = static_cast<float>(10 * i);
    }
    channel->SetPoints(points, 2);
    auto** channels = static_cast<CAnimCurveChannel**>(MemoryManager::Alloc(sizeof(CAnimCurveChannel*), __FILE__, __LINE__, true));
    channels[0] = channel;
    CAnimCurve* curve = AnimCurve_Create();
    curve->SetChannels(channels, 1);
    return curve;
}

// The last error reported since the test cleared it ("" when none).
inline std::string Reported() { return LastErrorMessage(); }

}  // namespace sequence_test
