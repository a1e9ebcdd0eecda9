#pragma once

// A main-window control reached by number through the wrapper registry (DuiManager): its layout
// name, its registry id, the control itself (null when the layout has no such name) and the kind
// of wrapper the id chose.

#include <cstdint>
#include <string>

class CControlUI;

class DuiBase {
  public:
    enum Kind : std::int32_t {
        KindButton = 2,
        KindOption = 3,
        KindCombobox = 4,
        KindCheckbox = 5,
    };

    virtual void Initialise() {}
    virtual ~DuiBase() = default;
    DuiBase(const DuiBase&) = delete;
    DuiBase& operator=(const DuiBase&) = delete;

    const std::wstring& Name() const { return m_name; }
    std::uint32_t Id() const { return m_id; }
    // The control belongs to the user-interface thread: use it there only.
    CControlUI* Control() const { return m_control; }
    Kind GetKind() const { return m_kind; }

    void Bind(std::uint32_t id, std::wstring name, CControlUI* control);

  protected:
    explicit DuiBase(Kind kind) : m_kind(kind) {}

  private:
    std::wstring m_name;
    std::uint32_t m_id = 0;
    CControlUI* m_control = nullptr;
    Kind m_kind;
};
