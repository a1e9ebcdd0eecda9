#include "ServerAddressFile.h"

#include "DeploySettings.h"
#include "ServerAddressText.h"
#include "TextUtil.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

} // namespace

std::string ReadServerAddressFileAt(const std::wstring& path, const std::string& key)
{
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return std::string();
    std::string content;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, file.get())) > 0)
        content.append(chunk, got);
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
