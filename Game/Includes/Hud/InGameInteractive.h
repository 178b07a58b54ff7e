// InGameInteractive: a HUD object or text that answers the pointer cursors, as a template
// over its element class; its two instances are registered as "InGameInteractiveObject"
// and "InGameInteractiveText".
// Least form for now: constructs and loads only its base; the class's own fields come later.
#pragma once
#include "Hud/InGameHUDObject.h"
#include "Hud/InGameHUDText.h"

template <class Element> class InGameInteractive : public Element {
    REGISTRY_CLASS_Z(InGameInteractive, Element)
};

typedef InGameInteractive<InGameHUDObject> InGameInteractiveObject;
typedef InGameInteractive<InGameHUDText> InGameInteractiveText;
