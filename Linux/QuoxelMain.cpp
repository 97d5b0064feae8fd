/*
 * Hands the process arguments to Quoxel_Main and returns its exit status.
 */
#include "Linux/QuoxelM.h"

int main(int argc, char** argv) { return Quoxel_Main(argc, argv); }
