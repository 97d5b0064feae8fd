#pragma once
// The command-line tokens of the running pass as scripts read them
// (parameter_count, parameter_string): the program's arguments without its
// path, then "-game" and the game file's name. The command line fills the
// list at each start-up; everything above reads it.

constexpr int kParameterListSize = 100;

void Parameter_Clear();
// Appends a copy of the token; false when the list is full.
bool Parameter_Add(const char* token);
// Entry n of the parameter list, or null outside 0 to count - 1.
const char* Parameter_Get(int n);
int Parameter_Count();
