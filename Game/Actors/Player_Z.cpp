// The player agent.
#include "Actors/Player_Z.h"
#include "Agents/Game_Z.h"

Player_Z::~Player_Z() = default;

void Player_Z::InitClass()
{
    GameMember_Z::InitClass();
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
    if (!GameMember_Z::MarkHandles()) return 0;
    if (BaseObject_Z* g = m_Game) g->MarkHandles();
    return 1;
}
