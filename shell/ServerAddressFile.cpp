#include "ServerAddressFile.h"

#include "DeploySettings.h"
#include "ServerAddressText.h"
#include "TextUtil.h"
#include "WholeFile.h"

std::string ReadServerAddressFileAt(const std::wstring& path, const std::string& key)
{
    std::string content;
    if (!ReadWholeFile(path, content))
        return std::string();
    return UnscrambleServerAddress(content, key);
}

std::string ReadServerAddressFile()
{
    const std::wstring folder = ProgramFolder();
    if (folder.empty())
        return std::string();
    return ReadServerAddressFileAt(folder + L"\\SEWI.bin", theDeploySettings().serverAddressKey);
}

std::wstring ServerBaseFromAddressText(const std::string& addressText)
{
    return FileCodePageToWide(addressText.substr(0, addressText.find('\0')));
}

const std::wstring theServerBase = ServerBaseFromAddressText(ReadServerAddressFile());
