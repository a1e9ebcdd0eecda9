#pragma once

#include "LocalTime.h"

// The PC's local clock through the system's local-time calls.
LocalTime ReadSystemLocalTime();
// False when the system refuses (no right to change the clock, or an invalid time).
bool SetSystemLocalTime(const LocalTime& time);
