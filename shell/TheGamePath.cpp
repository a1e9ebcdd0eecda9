#include "Function.h"

// Static initialisation reads the game's registry entry, so the folder is known before start-up
// shows anything.
Function* theGamePath = new Function();
