/*
 * Tests the step from a Windows security descriptor to the plain owner and entry list, and the
 * verdict drawn from it. Most descriptors are written as text and converted by the system, so the
 * reading is tried on the binary form Windows uses. One is built by hand to hold a null list, and
 * the last test goes through real folders. Reading gives an optional, which has to be checked
 * before the verdict is asked for.
 */
#include "FolderAccess.h"
#include "FolderAccessList.h"
#include "TempFolder.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A security descriptor made from its text form, freed with its owner.
class Descriptor {
  public:
    // Text that cannot be converted shows as a null Get(), which the tests assert against before
    // they use it.
    explicit Descriptor(const std::wstring& text)
    {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                             &m_descriptor, nullptr);
    }
    // The conversion allocates the descriptor with LocalAlloc, so LocalFree is its counterpart.
    // Copying is disabled so that it is not freed twice.
    ~Descriptor() { LocalFree(m_descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return m_descriptor; }

  private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

} // namespace

TEST(FolderSecurityOf, ReadsOwnerAndEveryEntry)
{
    // The short names stand for well-known identities: BA is S-1-5-32-544, AU S-1-5-11, WD S-1-1-0
    // and BU S-1-5-32-545. The denial stands second on purpose: entries must come out in the order
    // of the descriptor, as the verdict depends on it.
    const Descriptor descriptor(L"O:BAD:(A;OICI;0x1301bf;;;AU)(D;;0x6;;;WD)(A;OICIIO;FA;;;BU)");
    ASSERT_NE(descriptor.Get(), nullptr);
    const std::optional<FolderSecurity> security = FolderSecurityOf(descriptor.Get());
    ASSERT_TRUE(security);
    EXPECT_EQ(security->owner, "S-1-5-32-544");
    EXPECT_TRUE(security->hasAccessList);
    ASSERT_EQ(security->accessList.size(), 3u);
    const AccessEntry& allow = security->accessList[0];
    EXPECT_EQ(allow.kind, AccessEntry::Kind::Allow);
    EXPECT_EQ(allow.mask, 0x1301bfu);
    EXPECT_EQ(allow.sid, "S-1-5-11");
    EXPECT_FALSE(allow.inheritOnly);
    const AccessEntry& deny = security->accessList[1];
    EXPECT_EQ(deny.kind, AccessEntry::Kind::Deny);
    EXPECT_EQ(deny.mask, 0x6u);
    EXPECT_EQ(deny.sid, "S-1-1-0");
    // The IO at the end of OICIIO makes the entry inherit-only; the OICI of the first entry does
    // not.
    EXPECT_TRUE(security->accessList[2].inheritOnly);
    EXPECT_EQ(security->accessList[2].sid, "S-1-5-32-545");
}

TEST(FolderSecurityOf, VerdictsOnDescriptorsAsTheSystemHoldsThem)
{
    struct Case {
        const wchar_t* descriptor;
        bool writable;
    };
    // The denied mask 0xc0046 is 0x2 | 0x4 | 0x40 | 0x40000 | 0x80000, so the full access after it
    // adds no right that counts. "O:BA" has no list and is writable, while "O:BAD:" has an empty
    // one and is not.
    const Case cases[] = {
        {L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", false},
        {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)", true},
        {L"O:BAD:(A;OICIIO;0x1301bf;;;AU)(A;;FA;;;BA)", false},
        // Every right that plants denied, then everything allowed.
        {L"O:BAD:(D;;0xc0046;;;WD)(A;;FA;;;BU)", false},
        {L"O:BUD:(A;;FA;;;BA)", true},
        {L"O:BA", true},
        {L"O:BAD:", false},
    };
    for (const Case& c : cases) {
        const Descriptor descriptor(c.descriptor);
        ASSERT_NE(descriptor.Get(), nullptr);
        const std::optional<FolderSecurity> security = FolderSecurityOf(descriptor.Get());
        ASSERT_TRUE(security);
        EXPECT_EQ(StandardUsersMayWrite(*security), c.writable)
            << std::string(c.descriptor, c.descriptor + wcslen(c.descriptor));
    }
}

TEST(FolderSecurityOf, ANullAccessListLetsEveryoneWrite)
{
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // TRUE says that a list is present and the null pointer that it is a null one, which lets
    // everybody in. An empty list would let nobody in.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    const std::optional<FolderSecurity> security = FolderSecurityOf(&descriptor);
    ASSERT_TRUE(security);
    EXPECT_FALSE(security->hasAccessList);
    EXPECT_TRUE(StandardUsersMayWrite(*security));
}

// Wine keeps no access list of its own: it answers from the host's file modes (the owner, the
// system, and Everyone from the bits of others), and turns an access list it is given into those
// modes. Everyone's rights are therefore what both systems keep.
TEST(ReadFolderSecurity, ReadsTheAccessListAFolderWasGiven)
{
    struct Case {
        const wchar_t* everyone;
        bool writable;
    };
    const Case cases[] = {{kEveryoneModifies, true}, {kEveryoneReads, false}, {L"", false}};
    for (const Case& c : cases) {
        // A new folder for each case keeps the access list of one from affecting the next.
        TempFolder folder;
        ASSERT_TRUE(SetInstalledAccessList(folder.Path(), c.everyone));
        const std::optional<FolderSecurity> security = ReadFolderSecurity(folder.Path());
        ASSERT_TRUE(security);
        EXPECT_EQ(StandardUsersMayWrite(*security), c.writable)
            << std::string(c.everyone, c.everyone + wcslen(c.everyone));
    }
    TempFolder parent;
    // A folder that cannot be read gives no value at all, so failure is not mistaken for either
    // verdict.
    EXPECT_FALSE(ReadFolderSecurity(parent / L"missing"));
}
