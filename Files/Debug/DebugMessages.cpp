/*
 * Collects messages in arrival order in one static vector until a reply takes them all; a full
 * vector turns new messages away and raises a flag, and writing the reply resets both.
 */
#include "Files/Debug/DebugMessages.h"

#include <string>
#include <utility>
#include <vector>

#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugWire.h"

namespace {

struct QueuedDebugMessage {
    int kind;
    std::string text;
};

std::vector<QueuedDebugMessage> s_debugMessages;
bool s_debugMessagesOverflowed = false;

}  // namespace

void Debug_QueueMessage(const char* text, int kind) {
    if (static_cast<int32_t>(s_debugMessages.size()) >= DEBUG_MESSAGE_LIMIT) {
        s_debugMessagesOverflowed = true;
        return;
    }
    // Null text is queued as an empty string, so the message's kind still gets through.
    std::string copy(text != nullptr ? text : "");
    if (copy.size() > static_cast<size_t>(DEBUG_MESSAGE_TEXT_LIMIT)) copy.resize(DEBUG_MESSAGE_TEXT_LIMIT);
    s_debugMessages.push_back(QueuedDebugMessage{kind, std::move(copy)});
}

void Debug_WriteMessages(DebugReply& reply) {
    // The queue limit of 4096 keeps this count well within 16 bits.
    reply.WriteU16(static_cast<uint16_t>(s_debugMessages.size()));
    for (const QueuedDebugMessage& message : s_debugMessages) {
        reply.WriteU16(static_cast<uint16_t>(message.kind));
        reply.WriteString(message.text.c_str());
    }
    s_debugMessages.clear();
    s_debugMessagesOverflowed = false;
}

bool Debug_MessagesOverflowed() { return s_debugMessagesOverflowed; }
