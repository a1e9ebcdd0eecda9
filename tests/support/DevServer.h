#pragma once

// The stand-in servers (devserver/devserver.py) for one test or fixture: started on 127.0.0.1
// over a served folder, driven through the control channel, stopped when the owner goes away.
// The server ends by itself when this test program ends in any way (it holds a lease connection
// open), so a crashing test never leaves it behind.

#include "TempFolder.h"

#include <winsock2.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct RecordedRequest {
    std::string service;
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name (any letter case), or "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class DevServer {
  public:
    // Services by name as devserver.py knows them ("files", "files_tls", ...). TLS services use
    // the build's test certificates (fixture "devserver_tls").
    explicit DevServer(const std::wstring& servedRoot,
                       std::initializer_list<const char*> services = {"files"});
    ~DevServer();

    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // False when the server did not come up; Error() says why.
    bool Started() const { return m_lease != INVALID_SOCKET; }
    const std::string& Error() const { return m_error; }

    unsigned Port(const char* service = "files") const;
    // "http://127.0.0.1:PORT" or "https://localhost:PORT", without a trailing slash.
    std::wstring Url(const char* service = "files") const;

    // Sets the rule for one request path: `rule` holds the rule's JSON members without braces,
    // for example R"("status": 404)" or R"("drop_after": 5000)" (devserver/README.md).
    bool SetFault(const std::string& path, const std::string& rule, const char* service = "files");
    // Forgets all rules and recorded requests.
    bool Reset();
    // The requests the service received, oldest first.
    std::vector<RecordedRequest> Requests(const char* service = "files") const;

    // Ends the server and waits until it has closed its services.
    void Stop();

  private:
    bool Control(const std::string& method, const std::string& target, const std::string& body,
                 std::string& answer) const;

    TempFolder m_stateFolder;
    std::wstring m_statePath;
    std::string m_state; // the state file's JSON
    std::string m_error;
    SOCKET m_lease = INVALID_SOCKET;
    bool m_winsock = false;
};

// The Unix path of a Windows path (Wine only); empty when there is none.
std::string UnixPath(const std::wstring& windowsPath);
// The Windows path of a Unix path, through the Z: drive.
std::wstring FromUnixPath(const std::string& unixPath);
// Starts the Linux program `program` (a Unix path) with `arguments`, each quoted (Wine only).
// Wine gives no handle to wait on: the caller waits for what the program does.
bool StartHostProgram(const std::string& program, const std::vector<std::string>& arguments);
