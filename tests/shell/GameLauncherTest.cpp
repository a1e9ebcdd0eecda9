// The switch rules without a window: a host that keeps the boxes, the settings and the reports
// in memory.
#include "GameLauncher.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// An in-memory host for the launcher's rules. Box states are keyed by the switch's name and stored
// settings by its section, so a rule that mixed up the two texts would be noticed. Tests set the
// public fields, click, and then compare them.
class FakeHost : public LauncherHost {
  public:
    bool IsOn(const FeatureSwitch& feature) const override { return on.count(feature.name) != 0; }
    void SetOn(const FeatureSwitch& feature, bool value) override
    {
        if (value)
            on.insert(feature.name);
        else
            on.erase(feature.name);
    }
    std::wstring StoredValue(const FeatureSwitch& feature) const override
    {
        // A section that was never stored reads as empty text, like a setting that has never been
        // written.
        const auto found = stored.find(feature.section);
        return found == stored.end() ? L"" : found->second;
    }
    void Store(const FeatureSwitch& feature, const wchar_t* value) override
    {
        stored[feature.section] = value;
    }
    void ReportFeature(int feature) override { reported.push_back(feature); }
    bool GameRunning() const override { return gameRunning; }
    bool TellGameRunning() override
    {
        ++told;
        // Deletes the launcher while its own OnClick is still on the call stack. Returning false
        // tells it that it is gone and must not touch its members again; true means it may carry
        // on.
        if (closeWhileTelling) {
            launcher.reset(); // the window and its launcher go while the box is open
            return false;
        }
        return true;
    }
    void PutGameHookInPlace() override { ++hooks; }

    // The kit's click: the rules run first, then the box flips.
    void Click(const wchar_t* name)
    {
        const FeatureSwitch* feature = FindFeatureSwitch(name);
        ASSERT_NE(feature, nullptr);
        ASSERT_TRUE(launcher->OnClick(name));
        // The launcher may have been deleted during OnClick. The box would be gone with it, so
        // there is nothing left to flip.
        if (launcher)
            SetOn(*feature, !IsOn(*feature));
    }

    std::set<std::wstring> on;
    std::map<std::wstring, std::wstring> stored;
    std::vector<int> reported;
    bool gameRunning = false;
    bool closeWhileTelling = false;
    int told = 0;
    int hooks = 0;
    // Declared last, so the fields it reaches through the host are ready before it is built and
    // still there when it is destroyed. It keeps to this host's address, so a FakeHost must not be
    // moved.
    std::unique_ptr<GameLauncher> launcher = std::make_unique<GameLauncher>(*this);
};

} // namespace

TEST(GameLauncher, EachSwitchSetsItsOwnGameValueAndTheOverlaySwitchNone)
{
    // The four values stand in the order Guoti, Shiju, Qiuku, Ruyao. The rows with UIDPS show that
    // it changes none of them, alone or together with the others.
    const struct {
        std::set<std::wstring> on;
        GameDataValues values;
    } cases[] = {
        {{}, {0, 0, 0, 0}},
        {{L"UICheckGuoti"}, {1, 0, 0, 0}},
        {{L"UICheckShiju"}, {0, 1, 0, 0}},
        {{L"UICheckQiuku"}, {0, 0, 1, 0}},
        {{L"UICheckRuyao"}, {0, 0, 0, 1}},
        {{L"UIDPS"}, {0, 0, 0, 0}},
        {{L"UIDPS", L"UICheckGuoti", L"UICheckShiju", L"UICheckQiuku", L"UICheckRuyao"},
         {1, 1, 1, 1}},
        {{L"UICheckGuoti", L"UICheckRuyao"}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.on = c.on;
        EXPECT_EQ(host.launcher->GameValues(), c.values) << testing::PrintToString(c.on);
    }
}

TEST(GameLauncher, SwitchingOnStoresAndReportsSwitchingOffOnlyStores)
{
    const struct {
        const wchar_t* name;
        const wchar_t* section;
        int feature;
    } cases[] = {{L"UICheckGuoti", L"IsCheckGuoti", 230},
                 {L"UICheckShiju", L"IsCheckShiju", 233},
                 {L"UICheckQiuku", L"IsCheckQiuku", 234},
                 {L"UICheckRuyao", L"IsCheckRuyao", 238}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        FakeHost host;
        host.Click(c.name);
        EXPECT_EQ(host.on, std::set<std::wstring>{c.name});
        EXPECT_EQ(host.stored, (std::map<std::wstring, std::wstring>{{c.section, L"1"}}));
        EXPECT_EQ(host.reported, std::vector<int>{c.feature});
        // The second click turns the switch off: the stored "1" is overwritten with "0" rather
        // than removed, and the report list keeps its single entry from the first click.
        host.Click(c.name);
        EXPECT_TRUE(host.on.empty());
        EXPECT_EQ(host.stored, (std::map<std::wstring, std::wstring>{{c.section, L"0"}}));
        EXPECT_EQ(host.reported, std::vector<int>{c.feature});
    }
}

TEST(GameLauncher, WhileTheGameRunsAGameSwitchKeepsItsStateAndNothingIsStored)
{
    for (const bool before : {false, true}) {
        FakeHost host;
        if (before)
            host.on = {L"UICheckShiju"};
        host.gameRunning = true;
        host.Click(L"UICheckShiju");
        EXPECT_EQ(host.told, 1);
        // Click flips the box after the rules have run, so the state is kept only if OnClick has
        // already turned it the other way. Starting from off, the rule turns it on and the flip
        // turns it off again.
        EXPECT_EQ(host.on.count(L"UICheckShiju") != 0, before);
        EXPECT_TRUE(host.stored.empty());
        EXPECT_TRUE(host.reported.empty());
    }
}

TEST(GameLauncher, AWindowClosedWhileTheGameRunningBoxShowsIsNotTouchedAfterIt)
{
    // Under the sanitizers a touch of the deleted launcher fails this test.
    FakeHost host;
    host.on = {L"UICheckQiuku"};
    host.gameRunning = true;
    host.closeWhileTelling = true;
    host.Click(L"UICheckQiuku");
    EXPECT_EQ(host.told, 1);
    EXPECT_EQ(host.launcher, nullptr);
    // Here the box was flipped neither by the rules nor by Click, so the set is exactly as it was
    // before.
    EXPECT_EQ(host.on, std::set<std::wstring>{L"UICheckQiuku"});
    EXPECT_TRUE(host.stored.empty());
}

TEST(GameLauncher, TheOverlaySwitchIsLeftToTheOverlaysOwner)
{
    for (const bool before : {false, true}) {
        FakeHost host;
        if (before)
            host.on = {L"UIDPS"};
        host.gameRunning = true;
        // Called directly because Click insists on a true result. False means the launcher did not
        // take the click, even with the game running, so no box about it is shown either.
        EXPECT_FALSE(host.launcher->OnClick(L"UIDPS"));
        EXPECT_EQ(host.on, before ? std::set<std::wstring>{L"UIDPS"} : std::set<std::wstring>{});
        EXPECT_EQ(host.told, 0);
        EXPECT_TRUE(host.stored.empty());
        EXPECT_TRUE(host.reported.empty());
    }
}

TEST(GameLauncher, OtherControlsAreNoSwitches)
{
    FakeHost host;
    // The lower-case name shows that switch names are matched exactly, and the empty one that a
    // control without a name is let through.
    for (const wchar_t* name : {L"btnStartGame", L"恢复默认", L"uidps", L""})
        EXPECT_FALSE(host.launcher->OnClick(name)) << testing::PrintToString(name);
    EXPECT_TRUE(host.on.empty());
    EXPECT_TRUE(host.stored.empty());
}

TEST(GameLauncher, RestoreTakesEachStoredSwitchAndAStoredOverlaySwitchPutsTheHookInPlace)
{
    // A stored value is on when it reads as the number 1: " 1x" counts in spite of the blank and
    // the trailing letter, while "2", "0" and "true" do not. Only the overlay's switch asks for
    // the hook.
    const struct {
        std::map<std::wstring, std::wstring> stored;
        std::set<std::wstring> on;
        int hooks;
    } cases[] = {
        {{}, {}, 0},
        {{{L"IsCheckGuoti", L"1"}, {L"IsCheckRuyao", L" 1x"}, {L"IsCheckShiju", L"2"}},
         {L"UICheckGuoti", L"UICheckRuyao"},
         0},
        {{{L"IsCheckDPS", L"1"}, {L"IsCheckQiuku", L"0"}}, {L"UIDPS"}, 1},
        {{{L"IsCheckDPS", L"true"}}, {}, 0},
    };
    for (const auto& c : cases) {
        FakeHost host;
        // Both start as on, so restoring also has to turn off switches whose stored value is
        // missing or not 1. In the first row nothing is stored and both end up off.
        host.on = {L"UICheckQiuku", L"UICheckShiju"}; // as the layout had them
        host.stored = c.stored;
        host.launcher->RestoreSwitches();
        EXPECT_EQ(host.on, c.on);
        EXPECT_EQ(host.hooks, c.hooks);
        // Restoring only reads: unlike a click, it must not write settings back or report a
        // feature.
        EXPECT_EQ(host.stored, c.stored);
        EXPECT_TRUE(host.reported.empty());
    }
}

TEST(GameLauncher, ClearingTurnsEverySwitchOffWithoutStoring)
{
    FakeHost host;
    // Filled from the launcher's own table, so a switch added there is covered without changing
    // this test.
    for (const FeatureSwitch& feature : kFeatureSwitches)
        host.on.insert(feature.name);
    host.launcher->ClearSwitches();
    EXPECT_TRUE(host.on.empty());
    EXPECT_TRUE(host.stored.empty());
}
