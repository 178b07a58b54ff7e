// The sample's front-end screens: the object library "DB:>SampleScreens.TGAMEOBJ" (a flat
// button plate "ScreenButton" and a darker one "ScreenPanel") and the HUD layouts of the
// profile, save, main menu and bonus gallery screens with their includes "CONFIRM" (the yes/no question)
// and "INFO" (the saving notice), for the big file "SampleScreens".
#pragma once
#include "HudWriters.h"
#include "RecordWriters.h"
#include <vector>

HudFileRecord ProfileScreenLayout();   // "Profile": PROFILE_GRP, PROFILE_HELPTEXT_VP; includes CONFIRM, INFO
HudFileRecord SaveScreenLayout();      // "Save": CREATE_GRP, CORRUPT_GRP, NOSPACE_GRP, INFO_GRP; include CONFIRM
HudFileRecord MenuScreenLayout();      // "Menu": MENU, MENU_HELPTEXT_VP; include INFO
HudFileRecord ConfirmLayout();         // "CONFIRM": CONFIRM_GRP (YES, NO), TEXT_GRP (CONFIRM_TXT)
HudFileRecord InfoLayout();
// "Bonus": BONUS_GRP (PREV_BUTTON, NEXT_BUTTON, PLAY_BUTTON, QUIT_BUTTON); names fold to upper
// case, so the gallery finds its buttons in the include "BONUS", this file itself.
HudFileRecord BonusScreenLayout();            // "INFO": INFO_GRP (INFO_TEXT, INFO_BG), hidden at first

std::vector<SceneRecord> MakeSampleScreens();
// The bonus gallery's scene, world "GalleryWorld", for the big file "Gallery" (SampleGallery.cpp).
std::vector<SceneRecord> MakeSampleGallery();
