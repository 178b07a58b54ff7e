/*
 * Fog_Z only gets its default constructor and destructor here.
 */
#include "Render/Fog_Z.h"

Fog_Z::Fog_Z() = default;
Fog_Z::~Fog_Z() = default;
