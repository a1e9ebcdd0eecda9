/*
 * Builds the settings in two layers: the built-in values come first, then each key found in the
 * ini file replaces its field. ReadKey tells a missing key from an empty one, and the Override
 * overloads turn the text into the field's type. theDeploySettings runs this once and hands out
 * the same constant object afterwards, so later edits to deploy.ini count only after a restart.
 */
#include "DeploySettings.h"

#include "TextUtil.h"

#include <windows.h>

#include <vector>

#ifndef ORVANE_UPDATE_PUBLIC_KEY
#error "ORVANE_UPDATE_PUBLIC_KEY must give the built-in release key (empty for none)"
#endif

// caFile is not set here and so stays empty until the ini file names one.
DeploySettings DefaultDeploySettings()
{
    DeploySettings s;
    s.updateBaseUrl = L"http://update.orvane.example/Tavrin/GW2/";
    s.contentServer = L"http://content.orvane.example";
    s.statsServer = L"http://stats.orvane.example";
    s.portalSignInHost = L"https://sso.orvane.example";
    s.portalMailDomain = L"orvane.example";
    s.portalDomain = L"orvane.example";
    s.portalSite = L"https://account.orvane.example";
    s.avatarHostPrefix = L"http://avatar";
    s.avatarHostSuffix = L".orvane.example";
    s.productSite = L"https://www.orvane.example";
    s.gameSite = L"https://gw2.orvane.example";
    s.forumSite = L"https://bbs.orvane.example";
    s.portalHome = L"https://portal.orvane.example";
    s.timeServer = L"192.0.2.13";
    s.timeServerPort = 13;
    // A raw literal, so every character up to the closing )KEY counts as written and needs no
    // escaping.
    s.serverAddressKey =
        R"KEY(nlaW;9t!fP8EI>Q8UQhPI+HHk[Qg[{8U&ZM/8Z/qR_3o%JH@>qp{7[+|z2$-suYlsK:nT9$w9<9u8Wz4MoFSNKiFAHElLU0uZb4pgX>hm}eDJlS$:N+.Y{,VK]78d?C,AG!eI]/Fq5Qj-.%Fq0jxM]hQc_3UlLS~~&jy&Wd(*Kb.JY5#LU~tGkFn_1/xj!VyK4%?JtC3/ee$1x<C3m,:)KEY";
    s.passwordKey = "8rutQmPTz48r9";
    s.statsSharedText = "uEZyxI7dm6YAG5FWRo";
    s.updatePublicKey = ORVANE_UPDATE_PUBLIC_KEY;
    s.updateChannel = "stable";
    return s;
}

namespace {

// Reads one key; false when the key is absent (an empty value counts as present).
bool ReadKey(const std::wstring& iniPath, const wchar_t* key, std::wstring& value)
{
    // GetPrivateProfileStringW gives back this default when the file, the section or the key is
    // missing; the control characters make it a text that no ordinary value equals.
    const wchar_t* absent = L"\x1F<absent>\x1F";
    // Longer values are cut to 4095 characters, since the terminating null takes the last place.
    std::vector<wchar_t> buffer(4096);
    GetPrivateProfileStringW(L"Deploy", key, absent, buffer.data(),
                             static_cast<DWORD>(buffer.size()), iniPath.c_str());
    if (wcscmp(buffer.data(), absent) == 0)
        return false;
    value = buffer.data();
    return true;
}

// Needs no test of the result, as ReadKey leaves the field alone when the key is absent.
void Override(const std::wstring& iniPath, const wchar_t* key, std::wstring& field)
{
    ReadKey(iniPath, key, field);
}

void Override(const std::wstring& iniPath, const wchar_t* key, std::string& field)
{
    std::wstring value;
    if (ReadKey(iniPath, key, value))
        field = WideToUtf8(value);
}

void Override(const std::wstring& iniPath, const wchar_t* key, int& field)
{
    std::wstring value;
    // An empty number keeps the default, whereas an empty text replaces it. _wtoi reads "8013" as
    // 8013 and gives 0 for text that does not start with a number.
    if (ReadKey(iniPath, key, value) && !value.empty())
        field = _wtoi(value.c_str());
}

} // namespace

DeploySettings ReadDeploySettings(const std::wstring& iniPath)
{
    DeploySettings s = DefaultDeploySettings();
    Override(iniPath, L"UpdateBaseUrl", s.updateBaseUrl);
    Override(iniPath, L"ContentServer", s.contentServer);
    Override(iniPath, L"StatsServer", s.statsServer);
    Override(iniPath, L"PortalSignInHost", s.portalSignInHost);
    Override(iniPath, L"PortalMailDomain", s.portalMailDomain);
    Override(iniPath, L"PortalDomain", s.portalDomain);
    Override(iniPath, L"PortalSite", s.portalSite);
    Override(iniPath, L"AvatarHostPrefix", s.avatarHostPrefix);
    Override(iniPath, L"AvatarHostSuffix", s.avatarHostSuffix);
    Override(iniPath, L"ProductSite", s.productSite);
    Override(iniPath, L"GameSite", s.gameSite);
    Override(iniPath, L"ForumSite", s.forumSite);
    Override(iniPath, L"PortalHome", s.portalHome);
    Override(iniPath, L"TimeServer", s.timeServer);
    Override(iniPath, L"TimeServerPort", s.timeServerPort);
    Override(iniPath, L"CaFile", s.caFile);
    Override(iniPath, L"ServerAddressKey", s.serverAddressKey);
    Override(iniPath, L"PasswordKey", s.passwordKey);
    Override(iniPath, L"StatsSharedText", s.statsSharedText);
    Override(iniPath, L"UpdatePublicKey", s.updatePublicKey);
    Override(iniPath, L"UpdateChannel", s.updateChannel);
    return s;
}

const DeploySettings& theDeploySettings()
{
    static const DeploySettings settings = ReadDeploySettings(ProgramFolder() + L"\\deploy.ini");
    return settings;
}
