// The path built-ins: existence and names, reading a path's settings,
// points and positions, changing settings and points, and adding, copying,
// assigning, appending and deleting whole paths. They read their arguments
// and call the path table and the path object.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

// Named, so that its short helper names meet no other file's in a batched build.
namespace path_builtins {

// The three reporting modes of a path argument: silent, type only, range.
int32_t PathSilent(RValue* args, int index) {
    // The last two flags choose the mode: true and true is silent, true and false reports the type
    // only, false and false reports the range too. The bound is read at each call, so paths added
    // in the meantime are covered.
    return Arg_GetRefBounded(args, index, REFKIND_PATH, Path_Count(), nullptr, true, true);
}
int32_t PathTypeOnly(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_PATH, Path_Count(), nullptr, true, false);
}
int32_t PathRange(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_PATH, Path_Count(), nullptr, false, false);
}
// Argument 0 names the path in the getters and changers built on this. The result can be null even
// for an index within range, because a slot may have been emptied, so each caller tests it.
CPath* PathArgument(RValue* args) { return Path_Get(PathRange(args, 0)); }

// Silent, because a handle that names no path is an ordinary question here and has to give 0, not
// an error.
void F_PathExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Path_Exists(PathSilent(args, 0)) ? 1 : 0);
}

// A path put into an emptied slot has no name: the script sees "".
void F_PathGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* name = Path_GetName(PathTypeOnly(args, 0));
    RValue_InitString(&result, name ? name : "");
}

// The getters of one number, with the value a missing path gives.
template <double (*Read)(const CPath&), int Missing>
void F_PathGet(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Missing is chosen in the table: path_get_closed gives 0 for a missing path, the other four
    // getters -1.
    const CPath* path = PathArgument(args);
    RValue_InitReal(&result, path ? Read(*path) : Missing);
}
// These readers are handed to F_PathGet as template arguments, which gives each table entry a
// function of its own with the built-in signature.
double Length(const CPath& p) { return p.GetLength(); }
double Kind(const CPath& p) { return p.GetKind(); }
double Closed(const CPath& p) { return p.GetClosed() ? 1 : 0; }
double Precision(const CPath& p) { return p.GetPrecision(); }
double Number(const CPath& p) { return p.GetCount(); }

// The getters of a point (argument 1 its index) or a position (argument 1 t).
template <double (*Read)(const CPath&, RValue*)>
void F_PathGetAt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Argument 1 is read inside Read, so it is not looked at when the path is missing.
    const CPath* path = PathArgument(args);
    RValue_InitReal(&result, path ? Read(*path, args) : -1);
}
// The index goes to GetPoint as the script gave it; any limit on it is applied there.
double PointX(const CPath& p, RValue* a) { return p.GetPoint(Arg_GetInt32(a, 1)).x; }
double PointY(const CPath& p, RValue* a) { return p.GetPoint(Arg_GetInt32(a, 1)).y; }
double PointSpeed(const CPath& p, RValue* a) { return p.GetPoint(Arg_GetInt32(a, 1)).speed; }
double PositionX(const CPath& p, RValue* a) { return p.GetX(Arg_GetFloat(a, 1)); }
double PositionY(const CPath& p, RValue* a) { return p.GetY(Arg_GetFloat(a, 1)); }
double PositionSpeed(const CPath& p, RValue* a) { return p.GetSpeed(Arg_GetFloat(a, 1)); }

// The changes: nothing for a missing path, else the rest of the arguments
// are read and the path changed.
template <void (*Change)(CPath&, RValue*)>
void F_PathChange(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CPath* path = PathArgument(args)) Change(*path, args);
}
void SetKind(CPath& p, RValue* a) { p.SetKind(Arg_GetInt32(a, 1)); }
void SetClosed(CPath& p, RValue* a) { p.SetClosed(Arg_GetBool(a, 1)); }
void SetPrecision(CPath& p, RValue* a) { p.SetPrecision(Arg_GetInt32(a, 1)); }
// C++ leaves the order of these three reads open, so with several bad arguments it is not fixed
// which one is met first.
void AddPoint(CPath& p, RValue* a) { p.AddPoint(Arg_GetFloat(a, 1), Arg_GetFloat(a, 2), Arg_GetFloat(a, 3)); }
// The point index takes argument 1, which moves the three numbers one place further than in
// AddPoint.
void InsertPoint(CPath& p, RValue* a) {
    p.InsertPoint(Arg_GetInt32(a, 1), Arg_GetFloat(a, 2), Arg_GetFloat(a, 3), Arg_GetFloat(a, 4));
}
void ChangePoint(CPath& p, RValue* a) {
    p.ChangePoint(Arg_GetInt32(a, 1), Arg_GetFloat(a, 2), Arg_GetFloat(a, 3), Arg_GetFloat(a, 4));
}
void DeletePoint(CPath& p, RValue* a) { p.DeletePoint(Arg_GetInt32(a, 1)); }
// The unused argument list stays in the signature because F_PathChange accepts only functions of
// this shape.
void ClearPoints(CPath& p, RValue*) { p.Clear(); }
void Reverse(CPath& p, RValue*) { p.Reverse(); }
void Mirror(CPath& p, RValue*) { p.Mirror(); }
void Flip(CPath& p, RValue*) { p.Flip(); }
void Rotate(CPath& p, RValue* a) { p.Rotate(Arg_GetFloat(a, 1)); }
void Rescale(CPath& p, RValue* a) { p.Scale(Arg_GetFloat(a, 1), Arg_GetFloat(a, 2)); }
void Shift(CPath& p, RValue* a) { p.Shift(Arg_GetFloat(a, 1), Arg_GetFloat(a, 2)); }

// Gives back a typed path reference, whereas path_duplicate gives the new index as a plain number.
void F_PathAdd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitRef(&result, REFKIND_PATH, Path_Add());
}

void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Set before any check, so that the early return below leaves 0 as the answer.
    RValue_InitReal(&result, 0);
    const int32_t index = PathRange(args, 0);
    // PathRange deals with an index out of bounds; this test catches one within bounds whose slot
    // is empty.
    if (!Path_Get(index)) {
        RuntimeError_Report("Trying to duplicate non-existing path.");
        return;
    }
    RValue_InitReal(&result, Path_Duplicate(index));
}

void F_PathAssign(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Both handles are read before anything changes. Path_Assign works on indices and does its own
    // checking; its false answer is what raises the error.
    const int32_t target = PathRange(args, 0);
    const int32_t source = PathRange(args, 1);
    if (!Path_Assign(target, source)) RuntimeError_Report("Error assigning a path.");
}

void F_PathAppend(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Both paths are looked up before either is tested, and the target is tested first: if both
    // are missing, only the message about the target appears. With path_append(p, p), Append
    // receives its own object as the source.
    CPath* target = Path_Get(PathRange(args, 0));
    const CPath* appended = Path_Get(PathRange(args, 1));
    if (!target) {
        RuntimeError_Report("Appending to non-existing path.");
        return;
    }
    if (!appended) {
        RuntimeError_Report("Appending a non-existing path.");
        return;
    }
    target->Append(appended);
}

void F_PathDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const int32_t index = PathRange(args, 0);
    // An index in range may belong to a path that was already deleted, so a second delete of the
    // same path reports and answers 0.
    if (!Path_Get(index)) {
        RuntimeError_Report("Trying to delete non-existing path.");
        return;
    }
    RValue_InitReal(&result, Path_Delete(index) ? 1 : 0);
}

// The last field is the argument count and must cover the highest index the function reads:
// path_insert_point reads arguments 0 to 4, hence 5. The template instances are named here, so a
// new getter or changer needs just a small function and an entry.
constexpr BuiltinTableEntry PATH_BUILTINS[] = {
    {"path_exists", F_PathExists, 1},
    {"path_get_name", F_PathGetName, 1},
    {"path_get_length", F_PathGet<Length, -1>, 1},
    {"path_get_kind", F_PathGet<Kind, -1>, 1},
    {"path_get_closed", F_PathGet<Closed, 0>, 1},
    {"path_get_precision", F_PathGet<Precision, -1>, 1},
    {"path_get_number", F_PathGet<Number, -1>, 1},
    {"path_get_point_x", F_PathGetAt<PointX>, 2},
    {"path_get_point_y", F_PathGetAt<PointY>, 2},
    {"path_get_point_speed", F_PathGetAt<PointSpeed>, 2},
    {"path_get_x", F_PathGetAt<PositionX>, 2},
    {"path_get_y", F_PathGetAt<PositionY>, 2},
    {"path_get_speed", F_PathGetAt<PositionSpeed>, 2},
    {"path_set_kind", F_PathChange<SetKind>, 2},
    {"path_set_closed", F_PathChange<SetClosed>, 2},
    {"path_set_precision", F_PathChange<SetPrecision>, 2},
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_add_point", F_PathChange<AddPoint>, 4},
    {"path_insert_point", F_PathChange<InsertPoint>, 5},
    {"path_change_point", F_PathChange<ChangePoint>, 5},
    {"path_delete_point", F_PathChange<DeletePoint>, 2},
    {"path_clear_points", F_PathChange<ClearPoints>, 1},
    {"path_reverse", F_PathChange<Reverse>, 1},
    {"path_mirror", F_PathChange<Mirror>, 1},
    {"path_flip", F_PathChange<Flip>, 1},
    {"path_rotate", F_PathChange<Rotate>, 2},
    {"path_rescale", F_PathChange<Rescale>, 3},
    {"path_shift", F_PathChange<Shift>, 3},
};

}  // namespace path_builtins

// The table has static storage, so pointers into it stay valid for the whole run.
void Path_RegisterBuiltins() { Builtin_RegisterTable(path_builtins::PATH_BUILTINS); }
