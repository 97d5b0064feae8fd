#pragma once
// A script: a named, callable code resource listed by the SCPT chunk, naming
// a code unit of the CODE chunk. Its function id is 100000 + its index.
#include <cstdint>

class CCode;
class ZZObjectBase;

class CScript {
public:
    explicit CScript(const char* scriptName);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Takes the name and the code index from a record (name reference, code index).
    bool Load(const uint8_t* record);
    // Creates the code unit; false when the game file has no code.
    bool Compile();
    CCode* GetCode() const { return code; }

    CCode* code = nullptr;
    void* compiledRoutine = nullptr;  // natively compiled code; never present here
    ZZObjectBase* statics = nullptr;  // set by the VM on first use; not owned
    int32_t codeIndex = 0;
    char* sourceName = nullptr;       // the record's second text when the game file has no code
    const char* name = nullptr;       // points into the game image
    int32_t reserved = 0;
    // The slot id of the function's name (the name without its script
    // prefix) as `new` looks it up in the global object, and the version of
    // the slot-name map it was found in.
    int32_t globalNameId = -1;
    uint64_t globalNameVersion = UINT64_MAX;
};
