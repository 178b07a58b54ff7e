#include "Services/InputPlatForm_Z.h"

InputPlatForm_Z::InputPlatForm_Z() {}
InputPlatForm_Z::~InputPlatForm_Z() {}
void InputPlatForm_Z::Init() {}
void InputPlatForm_Z::UpdateInput(f32) {}
void InputPlatForm_Z::Shut() {}
char InputPlatForm_Z::IsButtonPressed(unsigned char) { return 0; }

u8 InputPlatForm_Z::GetStartButton(long i) const
{
    return (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) ? m_StartButton[i] : 0;
}

void InputPlatForm_Z::SetStartButton(long i, u8 code)
{
    if (i >= 0 && i < m_nNbDevice && i < MAX_DEVICES) m_StartButton[i] = code;
}
