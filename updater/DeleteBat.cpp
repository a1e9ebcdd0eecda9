#include "DeleteBat.h"

namespace {

// Inside double quotes the command interpreter takes "&", "^", "|", "<", ">" literally, but a
// batch file still expands "%" there; "%%" stands for one "%".
std::wstring QuotedForBatch(const std::wstring& path)
{
    std::wstring quoted = L"\"";
    for (const wchar_t c : path) {
        if (c == L'%')
            quoted += L'%';
        quoted += c;
    }
    return quoted + L"\"";
}

} // namespace

std::wstring DeleteBatText(const std::wstring& folder, bool replaceUpdater)
{
    const std::wstring updater = QuotedForBatch(folder + L"Updater.exe");
    // The waiting program by its full path: a "choice.exe" put into the folder must not run.
    // Wine's command interpreter has no such file but takes the bare word as a built-in command;
    // on Windows the file is always there, so the bare word is never searched for.
    std::wstring text = L":try\r\n"
                        L"if exist \"%SystemRoot%\\System32\\choice.exe\" "
                        L"(\"%SystemRoot%\\System32\\choice.exe\" /t 1 /d y >nul) "
                        L"else (choice /t 1 /d y >nul)\r\n";
    if (replaceUpdater) {
        text += L"del " + updater + L"\r\n";
        text += L"if exist " + updater + L" goto :try\r\n";
        text += L"rename Updater.exe.tmp Updater.exe\r\n";
    }
    text += L"start \"\" " + QuotedForBatch(folder + L"Orvane.exe") + L"\r\n";
    text += L"del " + QuotedForBatch(folder + L"delete.bat") + L"\r\n";
    return text;
}
