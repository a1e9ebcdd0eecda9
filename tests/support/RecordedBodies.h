#pragma once

#include "DevServer.h"

#include <string>
#include <vector>

// The bodies of the requests a stand-in service received, oldest first (the control channel's
// JSON record, which DevServer::Requests does not read).
std::vector<std::string> RecordedBodies(const DevServer& server, const char* service);
