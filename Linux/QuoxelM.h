#pragma once
// The Linux entry point: banner, command line, change of directory and the
// restart loop; and the splash and frame loop that each pass runs.

// Runs the runner with the process arguments; answers the exit status.
int Quoxel_Main(int argc, char** argv);

// Shows "splash.png" of the bundle for 180 frames when there is one.
void RunSplash();
// Pumps window events and runs frames while the game is running.
void RunFrameLoop();
