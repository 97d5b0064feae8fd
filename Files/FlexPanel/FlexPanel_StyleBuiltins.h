#pragma once
// The flex panel style setters and getters, registered after the tree
// built-ins by FlexPanel_RegisterBuiltins.
void FlexPanel_RegisterStyleBuiltins();
