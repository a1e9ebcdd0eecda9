#pragma once

// Open handles of the calling process, counted from the system's handle table (class 64,
// SystemExtendedHandleInformation), because GetProcessHandleCount answers 0 under Wine.
// -1 when the table cannot be read.
long CountProcessHandles();
