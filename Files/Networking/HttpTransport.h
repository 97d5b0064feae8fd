#pragma once
// HTTP requests over libcurl's multi interface, polled once per frame at the
// start of the async pass: nothing blocks and no thread is started. One
// transfer runs at a time; requests made meanwhile wait in the request list
// (state 8 with a body, 9 without) and start oldest first.
//
// Each request is a record of the request list linked at its head; its id is
// the request counter's value when it was made, and its process callback
// builds the result event once the transfer has ended (state 7, HTTP status
// 0 for a transport failure).
#include <cstdint>

#include "Files/Networking/HttpRequest.h"

constexpr int32_t HTTP_STATE_WAITING_BODY = 8;
constexpr int32_t HTTP_STATE_WAITING = 9;

// The built-ins turn it on: the growth and start-failure messages print.
extern bool g_HttpLogging;

// Each returns the new record's id. bodyLength negative: the body is a text
// up to its first NUL; else that many bytes. The header block (lines split
// at '\r' and '\n') is cut in place.
int32_t Http_Post(const char* url, const char* body, HttpProcessCallback process, HttpCleanupCallback cleanup,
                  void* userData, int32_t connectTimeoutMs);
int32_t Http_Request(const char* url, const char* method, char* headerBlock, const void* body,
                     HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                     int32_t connectTimeoutMs, int32_t bodyLength);
// Every record with that id ends now with that status (and the text as its
// body when given).
void Http_CompleteById(int32_t id, int32_t status, const char* text);
// The connect time-out of the HTTP built-ins, kept within 1..600,000 ms.
void Http_SetConnectTimeout(int32_t milliseconds);
