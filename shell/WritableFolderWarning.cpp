#include "WritableFolderWarning.h"

#include "FolderAccess.h"
#include "Log.h"
#include "SettingsStore.h"
#include "ShowMessageBox.h"
#include "TextUtil.h"

namespace {

std::wstring WritableFolderText(const std::wstring& programFolder)
{
    return L"\n  程序所在的文件夹可被普通用户写入：\n  " + programFolder +
           L"\n  以管理员身份运行时，他人放入此文件夹的文件可能被执行。"
           L"\n  请将程序放到普通用户不能写入的文件夹（如 Program Files）。";
}

} // namespace

void WarnWhenProgramFolderIsWritable(const std::wstring& programFolder)
{
    // Only an elevated program hands out rights that the folder's writers lack.
    if (programFolder.empty() || !RunsElevated())
        return;
    const std::optional<FolderSecurity> security = ReadFolderSecurity(programFolder);
    if (!security || !StandardUsersMayWrite(*security))
        return;
    theLog->Write(LogInter,
                  L"startup:program folder writable by standard users: " + programFolder + L"\n",
                  true);
    // A name the settings file cannot keep never matches: that folder is warned about each time.
    if (ReadSetting(kWritableFolderWarnedKey, kSettingsFile, kWritableFolderSection,
                    programFolder) == programFolder)
        return;
    ShowMessageBox(L"Tavrin提示", WritableFolderText(programFolder).c_str(), 4);
    CreateFolderPath(programFolder + L"\\user");
    WriteSetting(programFolder, kSettingsFile, kWritableFolderSection, kWritableFolderWarnedKey,
                 programFolder);
}
