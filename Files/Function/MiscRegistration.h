#pragma once
// The registration functions of the areas that InitMiscFunctions registers,
// each adding its table of built-ins in its fixed order.

// window_handle (Function_InputPlatform.cpp).
void WindowHandle_RegisterBuiltins();
// clipboard_has_text, clipboard_set_text, clipboard_get_text (Function_InputPlatform.cpp).
void Clipboard_RegisterBuiltins();
// texture_global_scale, texture_get_uvs (Function_TextureScale.cpp).
void TextureScale_RegisterBuiltins();
// gif_add_surface, gif_save, gif_save_buffer, gif_open.
void Gif_RegisterBuiltins();
// alarm_set, alarm_get.
void Alarm_RegisterBuiltins();
// variable_global_exists ... gc_get_target_frame_time.
void Variable_RegisterBuiltins();
// date_current_datetime ... date_get_timezone.
void Date_RegisterBuiltins();
// game_set_speed, game_get_speed and the extension option built-ins.
void GameSpeed_RegisterBuiltins();
