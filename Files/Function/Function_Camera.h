#pragma once
// Registration of the view built-ins (with the camera ones).
void View_RegisterBuiltins();
