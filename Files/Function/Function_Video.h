#pragma once
// The video built-ins (video_open ... video_get_volume), registered with
// the platform group.
void Video_RegisterBuiltins();
