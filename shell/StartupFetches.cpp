#include "StartupFetches.h"

#include "ServerListStartup.h"

StartupFetches::StartupFetches(const std::wstring& serverBase, bool withSignature)
{
    // Written by the worker only; read after Join, which orders the two.
    const bool started =
        m_worker.Start("start-up fetches", [this, serverBase, withSignature](StopSignal&) {
            CHttpRequest request;
            m_files.version = FetchVersionFiles(request, serverBase + L"Version/", withSignature);
            m_files.serverList =
                FetchSmall(request, ServerListAddress(serverBase), kServerListLimit);
            request.Close();
        });
    // Without a thread the fetches still happen, on this one.
    if (!started) {
        m_files.version = FetchVersionFiles(serverBase + L"Version/", withSignature);
        m_files.serverList = FetchSmall(ServerListAddress(serverBase), kServerListLimit);
    }
}

const StartupFiles& StartupFetches::Files()
{
    m_worker.Join();
    return m_files;
}
