#include "Files/Base/Console.h"

int main() {
    g_RunnerConsole->Output("Quoxel runner: start-up not built yet\n");
    return 1;
}
