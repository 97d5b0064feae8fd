#pragma once
// Temporary stand-in for the sequence release the shutdown calls.

void Sequence_FreeAll();
