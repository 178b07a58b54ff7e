// FontManager: the fonts of the HUD texts, one per language (created by the script
// manager's Init through the class registry).
// Least form for now: constructs only its base; the fonts come later.
#pragma once
#include "Core/BaseObject_Z.h"

HANDLE_CLASS_Z(FontManager)

class FontManager : public BaseObject_Z {
    REGISTRY_CLASS_Z(FontManager, BaseObject_Z)
};
