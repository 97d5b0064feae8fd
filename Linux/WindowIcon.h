#pragma once
// The _NET_WM_ICON form of a decoded icon.

// A new memory-manager block of 2 + w x h longs: width, height, then one
// 0xAARRGGBB pixel per long from RGBA bytes. Null for an empty image.
long* WindowIcon_Build(const unsigned char* rgba, int width, int height, long* count);
