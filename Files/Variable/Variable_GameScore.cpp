#include "Files/Variable/Variable_GameScore.h"

GameScoreState g_GameScore;
