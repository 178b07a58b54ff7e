// The player agent and the game's list of agent classes.
#include "Actors/Player_Z.h"
#include "Agents/Game_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

Player_Z::~Player_Z() = default;

void Player_Z::InitClass()
{
    LodAgent_Z::InitClass();
    DeclareClass<Player_Z>({});
}

void Player_Z::RegisterWithGame(Game_ZHdl& game)
{
    // The game's player slot takes the mover (and the object driver runs it); the base
    // registration, which would declare it a second time as a plain object, is not called.
    m_Game = game;
    if (Game_Z* g = m_Game) g->DeclarePlayerManipulators(m_PlayerId, GetPlayAnim(), GetLodMove());
}

int Player_Z::MarkHandles()
{
    if (!LodAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    return 1;
}

void InitGameScriptClasses()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    Player_Z::InitClass();
    cm->RegisterDeclared<Player_Z>();
}

void CleanGameScriptClasses() { Player_Z::CleanClass(); }
