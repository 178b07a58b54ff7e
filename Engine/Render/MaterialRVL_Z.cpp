/*
 * Forwards end-of-load and cloning straight to the Material_Z behaviour.
 */
#include "Render/MaterialRVL_Z.h"

MaterialRVL_Z::MaterialRVL_Z() = default;

void MaterialRVL_Z::EndLoad() { Material_Z::EndLoad(); }

void MaterialRVL_Z::Clone(Material_ZHdl& out) { Material_Z::Clone(out); }
