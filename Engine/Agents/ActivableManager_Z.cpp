/*
 * Stub manager: Update does nothing, and pausing only sets or clears m_bPaused.
 */
#include "Agents/ActivableManager_Z.h"

ActivableManager_Z::ActivableManager_Z() {}
ActivableManager_Z::~ActivableManager_Z() {}
void ActivableManager_Z::Update(f32) {}
void ActivableManager_Z::BeginPause() { m_bPaused = 1; }
void ActivableManager_Z::EndPause() { m_bPaused = 0; }
