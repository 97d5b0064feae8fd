#pragma once
// Registration of the view built-ins (with the camera ones) and of the
// window built-ins that read the mouse through the views (with the graphics
// ones).
void View_RegisterBuiltins();
void WindowViewMouse_RegisterBuiltins();
