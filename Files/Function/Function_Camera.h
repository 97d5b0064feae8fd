#pragma once
// Registration of the view built-ins (with the camera ones) and of the
// window built-ins that read the mouse through the views.
void View_RegisterBuiltins();
void WindowViewMouse_RegisterBuiltins();
