// Queued dialogs: answers become the async "Dialog" maps, oldest first, and
// answers for requests that are gone are ignored. No X display is open, so
// no dialog window is shown; the answers are given as the platform would.
#include "Files/IO/DialogQueue.h"
#include "Files/IO/IO.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Takes the request with this id off the shared request list and hands it to the caller, who must
// delete it; null when no request has that id. The walk holds the address of the pointer that
// leads to each request, so removing the head works like removing one further down.
HTTP_REQ_CONTEXT* Unlink(int id) {
    for (HTTP_REQ_CONTEXT** link = &Http_RequestListHead(); *link != nullptr; link = &(*link)->m_pNext) {
        if ((*link)->m_Id == id) {
            HTTP_REQ_CONTEXT* r = *link;
            *link = r->m_pNext;
            return r;
        }
    }
    return nullptr;
}

// Runs the request's answer as the async pass does and gives the map as
// "key=value;" text, keys in alphabetical order.
std::string Answer(int id) {
    // The request leaves the list whatever the outcome, so an id can be asked about only once: a
    // second call gives "<no request>".
    HTTP_REQ_CONTEXT* r = Unlink(id);
    if (r == nullptr) return "<no request>";
    // Only an answered request may be processed; one still waiting is deleted here and reported as
    // such.
    if (r->m_State != HTTP_STATE_DONE) {
        delete r;
        return "<not answered>";
    }
    int32_t map = -1;
    const int kind = r->m_pProcess(r, nullptr, &map);
    delete r;
    // Sorted by key, so the text does not depend on the order in which the map is walked.
    std::map<std::string, std::string> pairs;
    for (DsMapNode* n = DS_GetMap(map)->FindFirst(); n != nullptr; n = DS_GetMap(map)->FindNext(&n->key)) {
        // Numbers lose their fraction: a value of 42.0 is written as "42".
        pairs[SharedString_Text(n->key.str)] = RValue_IsString(&n->value)
                                                   ? SharedString_Text(n->value.str)
                                                   : std::to_string(static_cast<int>(n->value.real));
    }
    DS_MapDestroy(map);
    std::string text = "kind=" + std::to_string(kind) + ";";
    for (const auto& [key, value] : pairs) text += key + "=" + value + ";";
    return text;
}

// The answer routines free the text they are given, so each call needs its own heap copy, not a
// literal.
char* Text(const char* text) { return MemoryManager_StrDup(text); }

TEST(DialogQueue, AnswersBecomeDialogMaps) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to these plain function pointers; `queue` returns the id
        // that `answer` then needs.
        int (*queue)();
        void (*answer)(int id);
        const char* expected;
    };
    // A typed "42abc" keeps its whole text as result but gives 42 as value, and an empty text
    // gives 0. A login answer is split at '#': "ab#secret" becomes username "ab" and password
    // "secret".
    const Case cases[] = {
        {"text confirmed", [] { return InputQuery_GetStringAsync("c", "p", "d"); },
         [](int id) { InputQuery_SetResult(id, 1, Text("42abc")); }, "kind=63;id=#;result=42abc;status=1;value=42;"},
        {"text cancelled", [] { return InputQuery_GetStringAsync("c", "p", nullptr); },
         [](int id) { InputQuery_SetResult(id, 0, Text("")); }, "kind=63;id=#;result=;status=0;value=0;"},
        {"question yes", [] { return InputQuery_ShowQuestionAsync("c", "q"); },
         [](int id) { InputQuery_SetResult(id, 1, Text("1")); }, "kind=63;id=#;result=1;status=1;value=1;"},
        {"message", [] { return InputQuery_ShowMessageAsync("c", "m"); },
         [](int id) { InputQuery_SetResult(id, 1, Text("OK")); }, "kind=63;id=#;status=1;"},
        {"login", [] { return InputQuery_GetLoginAsync("u", "p"); },
         [](int id) { InputQuery_SetLoginResult(id, 2, Text("ab#secret")); },
         "kind=63;id=#;password=secret;status=3;username=ab;"},
        {"login without a user name", [] { return InputQuery_GetLoginAsync(nullptr, nullptr); },
         [](int id) { InputQuery_SetLoginResult(id, 0, Text("#pw")); }, "kind=63;id=#;password=pw;status=0;username=;"},
        {"login cancelled", [] { return InputQuery_GetLoginAsync("u", "p"); },
         [](int id) { InputQuery_SetLoginResult(id, 0, Text("")); }, "kind=63;id=#;password=;status=0;username=;"},
    };
    for (const Case& c : cases) {
        const int id = c.queue();
        c.answer(id);
        std::string expected = c.expected;
        // The id is known only once the request is queued, so it replaces the '#' here. Each
        // expected text needs that mark: without it, replace would throw.
        expected.replace(expected.find('#'), 1, std::to_string(id));
        EXPECT_EQ(Answer(id), expected) << c.name;
    }
    // Answer took each request off the list, so none is left for the next test to count.
    EXPECT_EQ(InputQuery_QueueLength(), 0);
}

TEST(DialogQueue, OldestIsAnsweredFirstAndStrayAnswersAreIgnored) {
    const int first = InputQuery_ShowMessageAsync("c", "one");
    const int second = InputQuery_ShowMessageAsync("c", "two");
    EXPECT_GT(second, first);
    EXPECT_EQ(InputQuery_QueueLength(), 2);
    InputQuery_SetResult(first + 1000, 1, Text("OK"));  // no such request: ignored, text freed
    InputQuery_SetResult(first, 1, Text("OK"));
    InputQuery_SetResult(first, 1, Text("OK"));  // answered twice: the second is ignored
    // Answering the first left the second waiting. This call also removes the second, which brings
    // the length down to 1.
    EXPECT_EQ(Answer(second), "<not answered>");
    EXPECT_EQ(InputQuery_QueueLength(), 1);
    EXPECT_EQ(Answer(first), "kind=63;id=" + std::to_string(first) + ";status=1;");
    EXPECT_EQ(InputQuery_QueueLength(), 0);
}

}  // namespace
