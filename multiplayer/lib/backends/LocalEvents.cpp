// Session events raised by the back ends that run without a network.
#include "multiplayer/lib/backends/LocalEvents.h"

#include <cstring>

// Each function builds one SessionEvent and hands it to the listener before returning, so nothing
// is queued and the listener must not be null.
void Rollback_EmitChat(SessionListener* listener, int32_t from, int32_t to, const char* text) {
    SessionEvent event;
    event.code = kChatMessage;
    event.u.chat.from = from;
    event.u.chat.to = to;
    // Text that is too long is cut, and the last byte of the field is left as the event was
    // constructed.
    if (text != nullptr) strncpy(event.u.chat.text, text, sizeof event.u.chat.text - 1);
    listener->OnSessionEvent(event);
}

void Rollback_EmitPrefs(SessionListener* listener, int32_t player, const uint8_t* bytes, int32_t length) {
    SessionEvent event;
    event.code = kPlayerPrefsReceived;
    event.u.prefs.player = player;
    event.u.prefs.length = length;
    if (bytes != nullptr && length > 0) memcpy(event.u.prefs.data, bytes, static_cast<size_t>(length));
    listener->OnSessionEvent(event);
}

void Rollback_EmitRunning(SessionListener* listener) {
    SessionEvent event;
    event.code = kRunning;
    listener->OnSessionEvent(event);
}
