#pragma once
// The two lock-free flags between the output device's threads and the
// engine tick. Both start set. An output device that sees the system's
// default output change clears both; the tick then finds the current flag
// clear, sets it and opens the output again. The first-device flag is never
// set again, so every device made afterwards knows it replaces another.
bool AudioDeviceSwitch_Requested();  // test-and-set of the current flag: true when it was clear
void AudioDeviceSwitch_Request();    // clears both flags
bool AudioDeviceSwitch_IsFirstDevice();
