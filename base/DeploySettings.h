#pragma once

// Deployment settings: where the servers are and the built-in keys. Each has a built-in default;
// "deploy.ini" beside the executable (section "Deploy") may override any of them, which is how
// tests and scripts/run point both programs at the stand-in servers on 127.0.0.1.

#include <string>

struct DeploySettings {
    std::wstring updateBaseUrl;    // UpdateBaseUrl: the updater's base, ends in "/Tavrin/GW2/"
    std::wstring contentServer;    // ContentServer: timetable host, scheme included
    std::wstring statsServer;      // StatsServer: statistics service, scheme included
    std::wstring portalSignInHost; // PortalSignInHost: sign-in service, scheme included
    std::wstring portalMailDomain; // PortalMailDomain: appended to user names
    std::wstring portalDomain;     // PortalDomain: the "domain" of the sign-in query
    std::wstring portalSite;       // PortalSite: registration and password pages
    std::wstring avatarHostPrefix; // AvatarHostPrefix: scheme and host up to the host number
    std::wstring avatarHostSuffix; // AvatarHostSuffix: the host after the host number
    std::wstring productSite;      // ProductSite
    std::wstring gameSite;         // GameSite
    std::wstring forumSite;        // ForumSite
    std::wstring portalHome;       // PortalHome
    std::wstring timeServer;       // TimeServer: IPv4 address of the Daytime service
    int timeServerPort = 13;       // TimeServerPort
    std::wstring caFile;           // CaFile: an extra certificate authority for HTTPS; may be empty

    std::string serverAddressKey; // ServerAddressKey: 212 characters, scrambles "SEWI.bin"
    std::string passwordKey;      // PasswordKey: 13 characters, the stored-password cipher key
    std::string
        statsSharedText; // StatsSharedText: 18 characters shared with the statistics service
    // UpdatePublicKey: base64 of the release key's 32-byte Ed25519 public half. When set, the
    // update manifest and the version file count only with a valid signature of their release;
    // empty accepts unsigned releases. The built-in value is the build's (the CMake option
    // ORVANE_UPDATE_PUBLIC_KEY), so that a shipped build without a usable deploy.ini still
    // refuses what its key did not sign.
    std::string updatePublicKey;
    // UpdateChannel: the release channel that signatures must name; "stable" by default.
    std::string updateChannel;
};

// The built-in values.
DeploySettings DefaultDeploySettings();

// Built-in values overridden by the keys present in section "Deploy" of `iniPath`.
DeploySettings ReadDeploySettings(const std::wstring& iniPath);

// The program's settings: "deploy.ini" in the program folder, read on first use.
const DeploySettings& theDeploySettings();
