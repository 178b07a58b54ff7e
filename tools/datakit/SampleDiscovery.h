// The hub's own layouts (SampleHud.cpp, big file "SampleHud"): "DB:>HUD>Discovery.hud" and
// "DB:>HUD>Discovery1.77.hud" (16:9), the sample hub's frame, button and texts with the
// includes "ACCESSORIES" (shown), "TRAIN" (shown) and "CONFIRM" (hidden), and "DB:>HUD>TRAIN.hud"
// (TRAIN_GRP: the six board buttons "MENU_TRAIN_*" and the five zone labels, all hidden). The
// hub logic agent builds "Discovery" itself; its includes come from the files registered.
#pragma once
#include "HudWriters.h"

HudFileRecord DiscoveryLayout(bool wide);
HudFileRecord TrainLayout();
