/*
 * Tests a registry that binds numeric ids to wrappers around named controls. A paint manager has
 * to be published first; then Register makes a wrapper whose kind follows from the id, and Lookup
 * hands it out. Publishing null ends this again, and lookups then find nothing. Most tests use a
 * registry of their own, while the last one goes through the static calls and the single instance
 * shared by the process, so it has to leave that instance unpublished.
 */
#include "DuiBase.h"
#include "DuiManager.h"
#include "UIlib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The controls of the main window that the registry is used for, in a paint manager of their
// own (no window is needed to find controls by name).
class PublishedControls {
  public:
    // Attaching the built tree to the manager is what makes FindControl work on its names.
    PublishedControls()
    {
        CDialogBuilder builder;
        m_manager.AttachDialog(builder.Create(LR"(<VerticalLayout>
            <Option name="首页" text="首页"/>
            <CheckBox name="UIDPS"/><CheckBox name="UICheckGuoti"/><CheckBox name="UICheckShiju"/>
            <Label name="loginName"/></VerticalLayout>)",
                                              nullptr, &m_manager));
    }
    CPaintManagerUI* Manager() { return &m_manager; }
    CControlUI* Find(const wchar_t* name) { return m_manager.FindControl(name); }

  private:
    CPaintManagerUI m_manager;
};

} // namespace

TEST(DuiManager, NothingRegistersOrIsFoundBeforeThePaintManagerIsPublished)
{
    PublishedControls controls;
    DuiManager registry;
    // Register answers 0 for refused and 1 for accepted.
    EXPECT_EQ(0, registry.Register(20, L"UICheckGuoti"));
    EXPECT_EQ(nullptr, registry.Lookup(20));

    registry.Publish(controls.Manager());
    EXPECT_EQ(nullptr, registry.Lookup(20)) << "the refused registration left nothing behind";
    EXPECT_EQ(nullptr, registry.Lookup(24));
    ASSERT_EQ(1, registry.Register(20, L"UICheckGuoti"));
    EXPECT_NE(nullptr, registry.Lookup(20));

    registry.Publish(nullptr); // the main window is gone
    // Withdrawing the manager also hides id 20, which was registered successfully, so no caller
    // gets a wrapper for a control that is gone.
    EXPECT_EQ(nullptr, registry.Lookup(20));
    EXPECT_EQ(0, registry.Register(21, L"UICheckShiju"));
}

TEST(DuiManager, TheIdChoosesTheKindOfWrapper)
{
    PublishedControls controls;
    DuiManager registry;
    registry.Publish(controls.Manager());
    // The cases sit on both sides of the changes of kind: 11 is a button and 12 a combobox, 17 a
    // button and 18 a checkbox. The name has no say in it, as "x" appears with all three kinds.
    const struct {
        std::uint32_t id;
        const wchar_t* name;
        DuiBase::Kind kind;
    } cases[] = {
        {5, L"首页", DuiBase::KindButton},
        {2, L"loginHead", DuiBase::KindButton},
        {11, L"x", DuiBase::KindButton},
        {12, L"x", DuiBase::KindCombobox},
        {13, L"x", DuiBase::KindCombobox},
        {15, L"x", DuiBase::KindCombobox},
        {16, L"x", DuiBase::KindButton},
        {17, L"x", DuiBase::KindButton},
        {18, L"x", DuiBase::KindCheckbox},
        {20, L"UICheckGuoti", DuiBase::KindCheckbox},
        {0xFFFFFFFFu, L"x", DuiBase::KindCheckbox},
    };
    for (const auto& c : cases) {
        // Registration succeeds even for a name the layout lacks, such as "x". Such a wrapper
        // exists but has no control.
        ASSERT_EQ(1, registry.Register(c.id, c.name)) << c.id;
        DuiBase* wrapper = registry.Lookup(c.id);
        ASSERT_NE(nullptr, wrapper) << c.id;
        EXPECT_EQ(c.kind, wrapper->GetKind()) << c.id;
        EXPECT_EQ(c.id, wrapper->Id());
        EXPECT_EQ(std::wstring(c.name), wrapper->Name());
        // For a missing name both sides are null, so this line covers found and missing controls
        // alike.
        EXPECT_EQ(controls.Find(c.name), wrapper->Control()) << c.id;
    }
    EXPECT_NE(nullptr, registry.Lookup(5)->Control()) << "the home tab is found by name";
    EXPECT_EQ(nullptr, registry.Lookup(2)->Control()) << "a name the layout lacks gives no control";
}

TEST(DuiManager, ASecondRegistrationOfAnIdKeepsTheFirst)
{
    PublishedControls controls;
    DuiManager registry;
    registry.Publish(controls.Manager());
    ASSERT_EQ(1, registry.Register(20, L"UICheckGuoti"));
    DuiBase* first = registry.Lookup(20);
    // The repeated call reports 1 like a fresh one, so the return value does not tell whether the
    // new name was taken. Pointers handed out earlier stay good.
    EXPECT_EQ(1, registry.Register(20, L"UIDPS"));
    EXPECT_EQ(first, registry.Lookup(20));
    EXPECT_EQ(L"UICheckGuoti", registry.Lookup(20)->Name());
    EXPECT_EQ(controls.Find(L"UICheckGuoti"), registry.Lookup(20)->Control());
}

TEST(DuiManager, SetControlTextReachesTheControlAndSkipsWhatIsMissing)
{
    PublishedControls controls;
    DuiManager registry;
    registry.Publish(controls.Manager());
    registry.Register(6, L"loginName");
    registry.Register(7, L"no such control");
    DuiManager::SetControlText(L"玩家一号", registry.Lookup(6));
    EXPECT_EQ(L"玩家一号", controls.Find(L"loginName")->GetText());
    // Null text clears the control instead of leaving the old text.
    DuiManager::SetControlText(nullptr, registry.Lookup(6));
    EXPECT_EQ(L"", controls.Find(L"loginName")->GetText());
    DuiManager::SetControlText(L"x", registry.Lookup(7)); // no control: nothing happens
    // A null wrapper is accepted, so the result of Lookup can be passed straight on without a
    // check.
    DuiManager::SetControlText(L"x", nullptr);
}

// One thread registers 2000 ids while the other looks up every 37th of them, 55 per pass, over and
// over. A null answer is allowed during the run; a wrapper with a wrong id or name is counted.
TEST(DuiManager, RegistrationAndLookupFromTwoThreadsAtOnce)
{
    PublishedControls controls;
    DuiManager registry;
    registry.Publish(controls.Manager());
    constexpr std::uint32_t kFirst = 1000, kCount = 2000;
    std::atomic<bool> writing{true};
    std::atomic<int> wrongLookups{0};
    std::thread reader([&] {
        // Every id is either absent or fully bound; never half a wrapper.
        while (writing) {
            for (std::uint32_t id = kFirst; id < kFirst + kCount; id += 37) {
                if (DuiBase* wrapper = registry.Lookup(id))
                    if (wrapper->Id() != id || wrapper->Name() != L"UIDPS")
                        ++wrongLookups;
            }
        }
    });
    std::thread writer([&] {
        for (std::uint32_t id = kFirst; id < kFirst + kCount; ++id)
            registry.Register(id, L"UIDPS");
    });
    writer.join();
    // Cleared only after the writer has finished, so the reader can keep looking for the whole
    // time of the registrations. The count is read after both joins.
    writing = false;
    reader.join();
    EXPECT_EQ(0, wrongLookups.load());
    for (std::uint32_t id = kFirst; id < kFirst + kCount; ++id)
        ASSERT_NE(nullptr, registry.Lookup(id)) << id;
}

TEST(DuiManager, TheProcessWideRegistryServesTheStaticCalls)
{
    PublishedControls controls;
    // This relies on the shared instance being unpublished at the start, so any other test that
    // publishes to it must withdraw its manager as well.
    EXPECT_EQ(0, DuiManager::RegisterControl(5, L"首页")) << "nothing is published at first";
    EXPECT_EQ(nullptr, DuiManager::LookupControl(5));
    DuiManager::PublishPaintManager(controls.Manager());
    ASSERT_EQ(1, DuiManager::RegisterControl(5, L"首页"));
    ASSERT_EQ(1, DuiManager::RegisterControl(19, L"UIDPS"));
    EXPECT_EQ(&DuiManager::Instance(), &DuiManager::Instance());
    ASSERT_NE(nullptr, DuiManager::LookupControl(19));
    EXPECT_EQ(controls.Find(L"UIDPS"), DuiManager::LookupControl(19)->Control());
    EXPECT_EQ(nullptr, DuiManager::LookupControl(24));
    // The instance outlives this test, while the manager is a local. Without this call it would
    // keep a pointer to a destroyed object.
    DuiManager::PublishPaintManager(nullptr); // the controls go with this test
    EXPECT_EQ(nullptr, DuiManager::LookupControl(19));
}
