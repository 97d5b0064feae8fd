// The -noaudio and -wallpaper switches as the audio wrappers read them, and
// the one place an engine result code becomes a log line.
#include "Files/Base/Console.h"
#include "Files/Option/Options.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/ZZALResult.h"

bool Audio_IsDisabled() { return g_AudioDisabled; }

uint32_t Audio_ReportFailure(uint32_t code) {
    if (code <= ZZAL_OUT_OF_RANGE) {
        // The engine's text brings its own line end.
        g_RunnerConsole->Output("Warning: %s", ZZAL_GetLastError());
    } else {
        g_RunnerConsole->Output("[zzal] Unknown error - please report this as a bug!\n");
    }
    return code;
}

bool Audio_IsWallpaper() { return g_Wallpaper; }
