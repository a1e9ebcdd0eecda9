/*
 * Binds a wrapper after construction; the control pointer is stored without ownership.
 */
#include "DuiBase.h"

void DuiBase::Bind(std::uint32_t id, std::wstring name, CControlUI* control)
{
    m_id = id;
    m_name = std::move(name);
    m_control = control;
}
