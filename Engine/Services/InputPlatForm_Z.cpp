#include "Services/InputPlatForm_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Core/CoreHooks_Z.h"
#include "Core/RVLGlobals.h"

InputPlatForm_Z::InputPlatForm_Z()
{
    DVDHandler::m_servicesCb = DiscWaitServices;
    CoreHooks_Z::UpdateInput = [](f32 dt) {
        if (gData.m_pInput) gData.m_pInput->UpdateInput(dt);
    };
}
InputPlatForm_Z::~InputPlatForm_Z() {}
void InputPlatForm_Z::Init() {}
void InputPlatForm_Z::UpdateInput(f32) {}
void InputPlatForm_Z::Shut() {}

char InputPlatForm_Z::IsButtonPressed(unsigned char code)
{
    if (code >= INPUT_NB_FLAGS) return 0;
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_Flags[code]) return 1;
    return 0;
}

InputDevice* InputPlatForm_Z::GetDevice(long i)
{
    return (i >= 0 && i < m_Devices.GetSize()) ? &m_Devices[(int)i] : nullptr;
}

InputDevice& InputPlatForm_Z::AppendDevice(const InputDevice& device)
{
    const int index = m_Devices.Add(device);
    // NOTE: the table may have moved: a self link into the old buffer would dangle.
    for (int i = 0; i < m_Devices.GetSize(); ++i)
        if (m_Devices[i].m_pAttached) m_Devices[i].m_pAttached = &m_Devices[i];
    m_nNbDevice = m_Devices.GetSize();
    return m_Devices[index];
}

u8 InputPlatForm_Z::GetStartButton(long i) const
{
    return (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) ? m_StartButton[i] : 0;
}

void InputPlatForm_Z::SetStartButton(long i, u8 code)
{
    if (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) m_StartButton[i] = code;
}
