// The built-in instance variables, registered first in the built-in
// variable table so that each one's slot id is its position.
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_InstanceGroups.h"

void Variable_RegisterInstanceBuiltins() {
    Variable_RegisterInstanceMotion();
    Variable_RegisterInstanceFlags();
    Variable_RegisterInstanceImage();
    Variable_RegisterInstancePath();
    Variable_RegisterInstanceEventMaps();
    Variable_RegisterInstancePhysics();
    Variable_RegisterInstanceMisc();
}
