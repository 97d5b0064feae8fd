// No VM context runs yet.
#include "Files/Code/CallstackPending.h"

#include "Files/Code/CodeText.h"

char* VM_GetCallstackText() { return Code_StrDup("allocated_outside_vm:-1"); }
