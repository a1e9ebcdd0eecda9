/*
 * Checks how the deployment settings come about: built-in values form the base, and the keys in
 * the [Deploy] section of an ini file replace them one by one. ReadDeploySettings is compared with
 * DefaultDeploySettings field by field, so mostly only lengths and a few fixed values are pinned
 * here. The ini files are written into a TempFolder, while the last test uses the program-wide
 * settings and so depends on what lies beside the test program.
 */
#include "DeploySettings.h"
#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

TEST(DeploySettings, BuiltInKeysHaveTheirFixedLengths)
{
    const DeploySettings s = DefaultDeploySettings();
    // Only the length counts: another key of the same length passes, a cut or extended one fails.
    EXPECT_EQ(s.serverAddressKey.size(), 212u);
    EXPECT_EQ(s.passwordKey.size(), 13u);
    EXPECT_EQ(s.statsSharedText.size(), 18u);
    EXPECT_EQ(s.timeServerPort, 13);
    EXPECT_TRUE(s.caFile.empty());
    // The build's release key, none unless ORVANE_UPDATE_PUBLIC_KEY names one.
    EXPECT_TRUE(s.updatePublicKey.empty() || s.updatePublicKey.size() == 44u) << s.updatePublicKey;
    EXPECT_EQ(s.updateChannel, "stable");
    const std::wstring tail = L"/Tavrin/GW2/";
    // Compares the last 12 characters and leaves the host open. A URL shorter than that makes the
    // subtraction wrap, so substr throws and the test still fails.
    EXPECT_EQ(s.updateBaseUrl.substr(s.updateBaseUrl.size() - tail.size()), tail);
}

TEST(DeploySettings, AMissingFileGivesTheBuiltInValues)
{
    TempFolder temp;
    const DeploySettings read = ReadDeploySettings(temp / L"deploy.ini");
    const DeploySettings defaults = DefaultDeploySettings();
    EXPECT_EQ(read.updateBaseUrl, defaults.updateBaseUrl);
    EXPECT_EQ(read.serverAddressKey, defaults.serverAddressKey);
    EXPECT_EQ(read.timeServerPort, defaults.timeServerPort);
    EXPECT_EQ(read.updatePublicKey, defaults.updatePublicKey);
    EXPECT_EQ(read.updateChannel, defaults.updateChannel);
}

TEST(DeploySettings, KeysInTheFileOverrideTheirDefaultsOnly)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"deploy.ini",
                               "[Other]\r\nContentServer=http://wrong\r\n"
                               "[Deploy]\r\n"
                               "UpdateBaseUrl=http://127.0.0.1:8001/Tavrin/GW2/\r\n"
                               "ContentServer=http://127.0.0.1:8002\r\n"
                               "TimeServer=127.0.0.1\r\n"
                               "TimeServerPort=8013\r\n"
                               "CaFile=C:\\certs\\test-ca.pem\r\n"
                               "PasswordKey=abcdefghijklm\r\n"
                               "PortalSite=\r\n"
                               "UpdatePublicKey=PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\r\n"
                               "UpdateChannel=beta\r\n"));
    const DeploySettings s = ReadDeploySettings(temp / L"deploy.ini");
    const DeploySettings defaults = DefaultDeploySettings();
    EXPECT_EQ(s.updateBaseUrl, L"http://127.0.0.1:8001/Tavrin/GW2/");
    EXPECT_EQ(s.contentServer, L"http://127.0.0.1:8002");
    EXPECT_EQ(s.timeServer, L"127.0.0.1");
    EXPECT_EQ(s.timeServerPort, 8013);
    EXPECT_EQ(s.caFile, L"C:\\certs\\test-ca.pem");
    EXPECT_EQ(s.passwordKey, "abcdefghijklm");
    EXPECT_EQ(s.portalSite, L""); // present but empty counts as set
    EXPECT_EQ(s.updatePublicKey, "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=");
    EXPECT_EQ(s.updateChannel, "beta");
    // These two keys are not in the file, so they must keep their defaults although others were
    // replaced.
    EXPECT_EQ(s.statsServer, defaults.statsServer);
    EXPECT_EQ(s.serverAddressKey, defaults.serverAddressKey);
}

TEST(DeploySettings, TheProgramReadsDeployIniBesideItself)
{
    // No deploy.ini is placed beside the test programs, so the built-in values hold.
    ASSERT_FALSE(FileExists(TestProgramFolder() + L"\\deploy.ini"));
    EXPECT_EQ(theDeploySettings().statsServer, DefaultDeploySettings().statsServer);
}
