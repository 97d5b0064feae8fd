#pragma once
// The built-ins the runner registers at start-up, collected by registering
// them the way the runner does and reading its tables back.
#include <cstdint>
#include <string>
#include <vector>

namespace builtintable {

struct Function {
    std::string name;
    int32_t argCount;  // -1: any number
};

struct Variable {
    std::string name;
    bool instance;  // one per instance; otherwise one for the game
    bool writable;
};

struct Registration {
    std::vector<Function> functions;  // by name; a name registered twice keeps its first entry, as calls find it
    std::vector<Variable> variables;  // by name
};

Registration CollectRegistration();

} // namespace builtintable
