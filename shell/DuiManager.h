#pragma once

// The control wrapper registry: code outside the main window reaches a few main-window controls
// by number. The main window publishes its paint manager once its layout is built and registers
// the controls (home tab id 5, feature switches 19 to 23); others look them up by id. Before
// the paint manager is published (and after it is withdrawn) nothing registers and every lookup
// answers null, and callers skip their work.
//
// The registry itself may be used from any thread; the controls the wrappers point at belong to
// the user-interface thread, and registering (which finds the control) and SetControlText run
// there.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CPaintManagerUI;
class DuiBase;

class DuiManager {
  public:
    DuiManager();
    ~DuiManager();
    DuiManager(const DuiManager&) = delete;
    DuiManager& operator=(const DuiManager&) = delete;

    // The main window's paint manager, or null when its window goes away.
    void Publish(CPaintManagerUI* manager);
    // 1 when a wrapper was added (or the id already had one, which it keeps), 0 before a paint
    // manager is published. The wrapper's kind follows the id: 12 to 15 drop-down list, 18 and
    // above check box, any other a button.
    int Register(std::uint32_t id, const std::wstring& name);
    DuiBase* Lookup(std::uint32_t id);

    // The process-wide registry, created before the entry point and emptied at exit.
    static DuiManager& Instance();
    static void PublishPaintManager(CPaintManagerUI* manager);
    static int RegisterControl(std::uint32_t id, const wchar_t* name);
    static DuiBase* LookupControl(std::uint32_t id);
    // Sets the text of the wrapper's control; nothing when either is missing.
    static void SetControlText(const wchar_t* text, DuiBase* wrapper);

  private:
    std::mutex m_lock;
    CPaintManagerUI* m_manager = nullptr;
    std::map<std::uint32_t, std::unique_ptr<DuiBase>> m_registry;
};
