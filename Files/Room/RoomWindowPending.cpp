/*
 * Defines the storage behind the extern window rectangle.
 */
#include "Files/Room/RoomWindowPending.h"

// Static storage, so all four edges start at 0.
RoomWindowRect g_RoomWindowRect;
