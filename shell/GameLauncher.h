#pragma once

// The feature switches of the main window and their rules: one table row per switch names
// everything the launcher does with it, and GameLauncher applies the rules to the boxes through
// its host (the main window), so that the rules run without a window.

#include <array>
#include <cstdint>
#include <string>

// The arguments of SetValue in Gw2Data.dll, in its order: 1 for a switch that is on, else 0.
using GameDataValues = std::array<int, 4>;

inline constexpr int kNoGameValue = -1;

struct FeatureSwitch {
    std::uint32_t id;       // wrapper id of the check box
    const wchar_t* name;    // control name
    const wchar_t* section; // settings section, key "isCheck"
    int feature;            // usage feature reported when the player switches it on
    int gameValue;          // the SetValue argument it sets, or kNoGameValue
};

inline constexpr FeatureSwitch kFeatureSwitches[] = {
    {19, L"UIDPS", L"IsCheckDPS", 232, kNoGameValue},
    {20, L"UICheckGuoti", L"IsCheckGuoti", 230, 0},
    {21, L"UICheckShiju", L"IsCheckShiju", 233, 1},
    {22, L"UICheckQiuku", L"IsCheckQiuku", 234, 2},
    {23, L"UICheckRuyao", L"IsCheckRuyao", 238, 3},
};

// The event overlay's switch: it opens a window of the companion and puts the game-side hook in
// place; the game-side library never sees it.
inline constexpr const FeatureSwitch& kOverlaySwitch = kFeatureSwitches[0];

// The row of a control; null for a control that is no switch.
const FeatureSwitch* FindFeatureSwitch(const std::wstring& name);

// What the launcher needs of the window that shows the switches.
class LauncherHost {
  public:
    virtual bool IsOn(const FeatureSwitch& feature) const = 0;
    virtual void SetOn(const FeatureSwitch& feature, bool on) = 0;
    virtual std::wstring StoredValue(const FeatureSwitch& feature) const = 0;
    virtual void Store(const FeatureSwitch& feature, const wchar_t* value) = 0;
    virtual void ReportFeature(int feature) = 0;
    virtual bool GameRunning() const = 0;
    // Tells the player that a switch cannot change while the game runs; the box runs a loop of
    // its own, in which the window (and with it the launcher) may be closed. False then: nothing
    // of either may be touched any more.
    virtual bool TellGameRunning() = 0;
    virtual void PutGameHookInPlace() = 0;

  protected:
    ~LauncherHost() = default;
};

class GameLauncher {
  public:
    explicit GameLauncher(LauncherHost& host) : m_host(host) {}

    // A click on `control`; false when it is no switch of the game's (the overlay's switch is
    // its owner's). The kit flips a box after its click
    // handlers have run: the rules see the state from before the click, and one that must keep
    // the state sets the opposite for the flip to undo.
    bool OnClick(const std::wstring& control);

    // Every switch off; nothing is stored.
    void ClearSwitches();
    // Every switch as stored; a stored overlay switch puts the game-side hook in place (the
    // overlay itself stays closed).
    void RestoreSwitches();

    // SetValue's arguments from the switches as they are now.
    GameDataValues GameValues() const;

  private:
    void OnGameSwitch(const FeatureSwitch& feature);

    LauncherHost& m_host;
};
