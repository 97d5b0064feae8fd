/*
 * Sets the starting score, lives and health and owns the three caption strings, which are released
 * before new ones replace them.
 */
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Code/SharedString.h"

GameScoreState g_GameScore;

void GameScore_SetDefaults() {
    GameScore_FreeCaptions();
    GameScoreState& s = g_GameScore;
    s.score = 0;
    s.showScore = true;
    s.showScoreSet = false;
    s.captionScore = SharedString_Create("Score: '");
    s.lives = -1;
    s.showLives = false;
    s.captionLives = SharedString_Create("Lives: ");
    s.health = 100.0;
    s.showHealth = false;
    s.captionHealth = SharedString_Create("Health: ");
}

void GameScore_FreeCaptions() {
    // Goes through pointers to the fields so that each can be set to null, which lets this run
    // twice without a second release.
    for (SharedString** caption : {&g_GameScore.captionScore, &g_GameScore.captionLives, &g_GameScore.captionHealth}) {
        if (*caption != nullptr) SharedString_Release(*caption);
        *caption = nullptr;
    }
}
