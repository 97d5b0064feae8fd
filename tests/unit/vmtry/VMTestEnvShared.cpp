// The game-loading test environment of the VM tests, shared rather than
// copied: these tests load and run games the same way.
#include "tests/unit/vm/VMTestEnv.cpp"
