// The main window's side of the event overlay: its switch runs it modally, a further click or
// the window's shutdown closes it.

#include "QuillUIFrameWnd.h"

#include "CBaseWnd.h"
#include "CGwXuanfuWnd.h"
#include "ClockSync.h"

void CMarrowUIFrameWnd::OnOverlaySwitch()
{
    // The kit flips the box after this handler: the state read here is the one before the click.
    if (IsOn(kOverlaySwitch)) {
        CloseOverlay();
        return;
    }
    if (m_overlayWindow) {
        ReportFeature(kOverlaySwitch.feature);
        return;
    }
    SetOn(kOverlaySwitch, true);
    if (!m_clockSync)
        m_clockSync = std::make_unique<ClockSyncWorkers>();
    // Taken before anything that may run a message loop: the window may be closed meanwhile.
    const LifeToken life = m_life.Token();
    auto overlay = std::make_unique<CGwXuanfuWnd>(&m_overlayWindow, life, *m_clockSync);
    if (!overlay->Create(nullptr, L"", kSkinnedDialogStyle, WS_EX_TOPMOST | WS_EX_WINDOWEDGE, 0, 0,
                         0, 0) ||
        !life.Alive())
        return;
    overlay->CenterWindow();
    m_overlayWindow = overlay->GetHWND();
    m_overlay = overlay.get();

    // The loop runs until the overlay closes; the rest of the program keeps working meanwhile.
    overlay->ShowModal();
    if (!life.Alive())
        return;
    m_overlayWindow = overlay->GetHWND();
    m_overlay = nullptr;
    overlay->StartClockSync();
    ReportFeature(kOverlaySwitch.feature);
    // Checked now, so that the kit's flip leaves it unchecked.
    SetOn(kOverlaySwitch, true);
}

bool CMarrowUIFrameWnd::CloseOverlay()
{
    if (!m_overlay || !m_overlayWindow)
        return false;
    m_overlay->Close();
    return true;
}
