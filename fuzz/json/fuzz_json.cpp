// libFuzzer target: one input read as JSON text the ways the runner reads
// it: as json_parse does (into script values, which are then written back
// as json_stringify writes them and that text read again), and as
// json_decode does (into a ds map, written as json_encode writes it and
// read back). Readers must never crash, leak, read past the text or recurse
// past their nesting limit.
#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"

namespace {

DummyConsole s_silent;

void ReadAsValues(const char* text) {
    RValue value;
    if (!JSON_Parse(&value, text)) {
        RValue_Free(&value);
        return;
    }
    json_object* tree = JSON_FromRValue(nullptr, &value);
    RValue_Free(&value);
    const char* written = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    RValue again;
    if (written != nullptr) JSON_Parse(&again, written);
    else RValue_InitUndefined(&again);
    RValue_Free(&again);
    json_object_put(tree);
}

void ReadAsMap(const char* text) {
    const int32_t map = DS_MapFromJSONText(text);
    if (map < 0) return;
    char* written = nullptr;
    DS_MapToJSONText(map, &written);
    if (written != nullptr) DS_MapDestroy(DS_MapFromJSONText(written));
    MemoryManager::Free(written);
    DS_MapDestroy(map);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    g_RunnerConsole = &s_silent;
    SuppressErrors = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAsValues(text.c_str());
    ReadAsMap(text.c_str());
    DS_FreeAll();
    return 0;
}
