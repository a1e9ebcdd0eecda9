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
    const FeatureSwitch* feature = FindFeatureSwitch(control);
    if (!feature)
        return false;
    if (feature == &kOverlaySwitch)
        OnOverlaySwitch();
    else
        OnGameSwitch(*feature);
    return true;
}

void GameLauncher::OnGameSwitch(const FeatureSwitch& feature)
{
    // The game reads its switches when it starts; it never sees a change made while it runs.
    if (m_host.GameRunning()) {
        if (!m_host.TellGameRunning())
            return;
        m_host.SetOn(feature, !m_host.IsOn(feature));
        return;
    }
    if (m_host.IsOn(feature)) {
        m_host.Store(feature, L"0");
    } else {
        m_host.Store(feature, L"1");
        m_host.ReportFeature(feature.feature);
    }
}

void GameLauncher::OnOverlaySwitch()
{
    // The event overlay comes with its own window. Until then a switch that is on (restored from
    // the settings) goes off as usual, and one that is off stays off, as after a closed overlay.
    if (!m_host.IsOn(kOverlaySwitch))
        m_host.SetOn(kOverlaySwitch, true);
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
    for (const FeatureSwitch& feature : kFeatureSwitches)
        if (feature.gameValue != kNoGameValue)
            values.at(feature.gameValue) = m_host.IsOn(feature) ? 1 : 0;
    return values;
}
