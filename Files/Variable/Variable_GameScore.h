#pragma once
// The score, lives and health of the game and how they are shown: values the
// global built-in variables own. Game_Prepare resets score and lives.
#include <cstdint>

struct SharedString;

struct GameScoreState {
    int32_t score = 0;
    int32_t lives = 0;
    double health = 100;
    bool showScore = false, showLives = false, showHealth = false;
    bool showScoreSet = false;
    SharedString* captionScore = nullptr;
    SharedString* captionLives = nullptr;
    SharedString* captionHealth = nullptr;
};
extern GameScoreState g_GameScore;

// The values of a new process: score 0 shown, lives -1 and health 100 hidden,
// each with its caption ("Score: '" keeps its stray quote, as games expect).
void GameScore_SetDefaults();
// Releases the three captions.
void GameScore_FreeCaptions();
