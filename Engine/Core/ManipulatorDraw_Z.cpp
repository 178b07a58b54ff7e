/*
 * Adds a Draw hook that draws nothing; loading is left to Manipulator_Z.
 */
#include "Core/ManipulatorDraw_Z.h"

ManipulatorDraw_Z::ManipulatorDraw_Z() = default;

void ManipulatorDraw_Z::Load(void** ppData) { Manipulator_Z::Load(ppData); }

void ManipulatorDraw_Z::Draw(const Viewport_Z*) {}
