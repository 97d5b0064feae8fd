#pragma once
// The gamepad system events posted since the last call, as
// "<event_type> <pad_index>" texts, taken off the async queue.
#include <string>
#include <vector>

std::vector<std::string> TakePadEvents();
