#pragma once

#include <memory>
#include <string>

class CMyFun;
class ControlUpdates;

// One update pass on the worker thread: build the local manifest, check the release by its version
// file, fetch and compare the server's manifest, download what differs. It reaches the dialog only
// through `controls`, and shares ownership of everything it uses, so that the dialog may close
// without waiting for it.
void UpdateThreadProc(std::shared_ptr<const CMyFun> fun, std::shared_ptr<ControlUpdates> controls,
                      std::wstring releaseUrl);
