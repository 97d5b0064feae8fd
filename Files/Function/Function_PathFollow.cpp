// path_start and path_end: an instance starts or stops following a path.
#include "Files/Function/Function_Movement.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Path/Path_Main.h"

// Both built-ins refuse a self that is not an instance and then go through CInstance::StartPath,
// which path_end calls with path -1 so that the instance follows none.
void F_PathStart(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = Arg_GetRefBounded(args, 0, REFKIND_PATH, Path_Count(), nullptr, false, false);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t endAction = Arg_GetInt32(args, 2);
    const bool absolute = Arg_GetBool(args, 3);
    // The script says whether the path is absolute, StartPath takes the opposite: absolute = true
    // arrives here as false.
    self->StartPath(path, !absolute, endAction, speed, 1, 0);
}

void F_PathEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    self->StartPath(-1, false, 0, 0, 1, 0);
}
