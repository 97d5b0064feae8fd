#pragma once
// The VM side of try blocks: finding the nearest try block in the running
// frames and arranging the resume at its catch or finally position.

// Searches the active frames for a try block; when one exists, leaves the
// script calls up to it and arms the resume (true). Nothing changes when
// there is none (false).
bool VMTry_ArmNearestHandler();
// Forgets the frame a throw was to resume in (the end of a catch block).
void VMTry_ClearTarget();
