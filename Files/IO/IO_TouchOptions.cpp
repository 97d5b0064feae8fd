// The touch keys of the options file.
#include "Files/IO/IO.h"
#include "Files/Support/Support_IniFile.h"

int32_t ClickOnTap = 0;

void Options_ReadTouchKeys(IniFile* ini) {
    if (ini != nullptr) ClickOnTap = ini->ReadInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0);
}
