/*
 * Applies the rules of the feature-switch table to check boxes that are reached only through the
 * host. A click is looked up by control name, then either stored or, while the game runs, turned
 * down. Clearing, restoring and collecting the values walk the same table, so a new row takes part
 * in all of them.
 */
#include "GameLauncher.h"

#include "CheckValue.h"

static_assert(kOverlaySwitch.gameValue == kNoGameValue);

const FeatureSwitch* FindFeatureSwitch(const std::wstring& name)
{
    for (const FeatureSwitch& feature : kFeatureSwitches)
        if (name == feature.name)
            return &feature;
    return nullptr;
}

bool GameLauncher::OnClick(const std::wstring& control)
{
    // Comparing addresses works because the lookup returns a pointer into the very table that
    // kOverlaySwitch refers to.
    const FeatureSwitch* feature = FindFeatureSwitch(control);
    // The overlay's switch runs the event overlay, which the main window owns.
    if (!feature || feature == &kOverlaySwitch)
        return false;
    OnGameSwitch(*feature);
    return true;
}

void GameLauncher::OnGameSwitch(const FeatureSwitch& feature)
{
    // The game reads its switches when it starts; it never sees a change made while it runs.
    if (m_host.GameRunning()) {
        if (!m_host.TellGameRunning())
            return;
        // A box that is on is set off here, and the kit's flip then brings it back to on.
        m_host.SetOn(feature, !m_host.IsOn(feature));
        return;
    }
    // IsOn still tells the state before the click, so a box that is on is about to go off and
    // stores "0".
    if (m_host.IsOn(feature)) {
        m_host.Store(feature, L"0");
    } else {
        m_host.Store(feature, L"1");
        m_host.ReportFeature(feature.feature);
    }
}

void GameLauncher::ClearSwitches()
{
    for (const FeatureSwitch& feature : kFeatureSwitches)
        m_host.SetOn(feature, false);
}

void GameLauncher::RestoreSwitches()
{
    for (const FeatureSwitch& feature : kFeatureSwitches)
        m_host.SetOn(feature, IsCheckValueOn(m_host.StoredValue(feature)));
    if (m_host.IsOn(kOverlaySwitch))
        m_host.PutGameHookInPlace();
}

GameDataValues GameLauncher::GameValues() const
{
    GameDataValues values = {};
    // The overlay's row holds -1, for which at() would throw; the other rows fill indexes 0 to 3.
    for (const FeatureSwitch& feature : kFeatureSwitches)
        if (feature.gameValue != kNoGameValue)
            values.at(feature.gameValue) = m_host.IsOn(feature) ? 1 : 0;
    return values;
}
