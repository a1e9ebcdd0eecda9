#include "GameDouble.h"

#include "Files.h"
#include "RunningProgram.h"

GameDouble::GameDouble()
{
    // The double waits for this event; manual reset, so one signal ends every running copy.
    m_end = CreateEventW(nullptr, TRUE, FALSE, L"OrvaneTestGw2End");
    if (m_end)
        ResetEvent(m_end);
}

GameDouble::~GameDouble()
{
    if (m_end) {
        EndGame();
        CloseHandle(m_end);
    }
}

std::wstring GameDouble::InstallIn(const TempFolder& folder)
{
    if (!CopyFileW((TestProgramFolder() + L"\\gamelink-doubles\\Gw2.exe").c_str(),
                   (folder / L"Gw2.exe").c_str(), FALSE))
        return std::wstring();
    return folder.Path();
}

std::vector<std::wstring> GameDouble::Running() const
{
    return ProcessesNamed(L"Gw2.exe");
}

bool GameDouble::EndGame()
{
    SetEvent(m_end);
    const bool ended = WaitUntil([this] { return Running().empty(); }, 15000);
    ResetEvent(m_end); // the next start runs until told again
    return ended;
}
