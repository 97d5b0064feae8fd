#pragma once
// Temporary stand-in for the script table release the shutdown calls.

void Script_FreeAll();
