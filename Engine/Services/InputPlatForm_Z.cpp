#include "Services/InputPlatForm_Z.h"

InputPlatForm_Z::InputPlatForm_Z() {}
InputPlatForm_Z::~InputPlatForm_Z() {}
void InputPlatForm_Z::Init() {}
void InputPlatForm_Z::UpdateInput(f32) {}
void InputPlatForm_Z::Shut() {}
