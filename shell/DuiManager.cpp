#include "DuiManager.h"

#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "DuiButton.h"
#include "DuiCheckbox.h"
#include "DuiCombobox.h"

namespace {

// Static initialisation creates it before the entry point; it lives until exit.
DuiManager theDuiManager;

std::unique_ptr<DuiBase> MakeWrapper(std::uint32_t id)
{
    if (id >= 12 && id <= 15)
        return std::make_unique<DuiCombobox>();
    if (id >= 18)
        return std::make_unique<DuiCheckbox>();
    return std::make_unique<DuiButton>();
}

} // namespace

DuiManager::DuiManager() = default;
DuiManager::~DuiManager()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_registry.clear();
}

void DuiManager::Publish(CPaintManagerUI* manager)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_manager = manager;
}

int DuiManager::Register(std::uint32_t id, const std::wstring& name)
{
    // The lock also covers finding the control, so that withdrawing the paint manager waits for
    // a registration that is using it.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_manager)
        return 0;
    CControlUI* control = m_manager->FindControl(name.c_str());
    std::unique_ptr<DuiBase> wrapper = MakeWrapper(id);
    wrapper->Bind(id, name, control);
    wrapper->Initialise();
    m_registry.emplace(id, std::move(wrapper)); // an id already present keeps its first wrapper
    return 1;
}

DuiBase* DuiManager::Lookup(std::uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_manager)
        return nullptr;
    auto found = m_registry.find(id);
    return found == m_registry.end() ? nullptr : found->second.get();
}

DuiManager& DuiManager::Instance()
{
    return theDuiManager;
}

void DuiManager::PublishPaintManager(CPaintManagerUI* manager)
{
    Instance().Publish(manager);
}

int DuiManager::RegisterControl(std::uint32_t id, const wchar_t* name)
{
    return Instance().Register(id, name ? name : L"");
}

DuiBase* DuiManager::LookupControl(std::uint32_t id)
{
    return Instance().Lookup(id);
}

void DuiManager::SetControlText(const wchar_t* text, DuiBase* wrapper)
{
    if (wrapper && wrapper->Control())
        wrapper->Control()->SetText(text ? text : L"");
}
