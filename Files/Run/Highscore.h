#pragma once
// The highscore table ("hiscore.dat" in the save area).

void Highscore_Reset();
void Highscore_Load();
void Highscore_Save();
