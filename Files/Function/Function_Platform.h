#pragma once
// The platform unit's built-ins, registered in this order by
// OSServices_RegisterBuiltins (Files/Extension/OSServicesRegistration.cpp)
// between the virtual keys and the release-mode switch, and the GUI mapping
// after the device mice.

// cloud_file_save ... shop_leave_rating (Function_PlatformServices.cpp).
void PlatformServices_RegisterBuiltins();
// get_timer ... window_has_focus (Function_PlatformOS.cpp).
void PlatformOS_RegisterBuiltins();
// base64_encode ... sha1_file (Function_Hash.cpp).
void Hash_RegisterBuiltins();
// os_is_network_connected ... analytics_event_ext (Function_PlatformServices.cpp).
void PlatformHints_RegisterBuiltins();
// application_get_position, device_mouse_x_to_gui ... device_mouse_raw_y
// (Function_DeviceGUI.cpp).
void DeviceGUI_RegisterBuiltins();
// The in-app-purchase names, registered before every other name of the
// unit (Function_Placeholders.cpp).
void Placeholders_RegisterIAP();
