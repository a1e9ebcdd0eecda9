#include "Log.h"

// Created before the entry point runs, so that the first instruction of WinMain may log.
Log* theLog = new Log();
