#pragma once

// The files start-up needs from the server base address: the version file (with its signature
// when the deployment has a release key) and the server list. A worker fetches them one after
// another over one kept-alive connection from the first moment of start-up, while the program
// prepares its window; start-up then takes each where it used to fetch it.

#include "SmallFetch.h"
#include "VersionCheck.h"
#include "WorkerThread.h"

#include <string>

struct StartupFiles {
    VersionFiles version;
    FetchedFile serverList;
};

class StartupFetches {
  public:
    // Starts fetching below `serverBase` ("Version/..." and the server list); the signature only
    // `withSignature`.
    StartupFetches(const std::wstring& serverBase, bool withSignature);
    StartupFetches(const StartupFetches&) = delete;
    StartupFetches& operator=(const StartupFetches&) = delete;

    // Waits until every fetch has ended. Anything the worker could not fetch is Failed.
    const StartupFiles& Files();

  private:
    StartupFiles m_files;
    WorkerThread m_worker; // last: joined before the files go
};
