#pragma once

// The kernel handle owner now lives with every other owner.
#include "Handles.h"
