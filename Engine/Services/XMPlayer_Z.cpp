/*
 * Defines an empty constructor and destructor for the player.
 */
#include "Services/XMPlayer_Z.h"

XMPlayer_Z::XMPlayer_Z() {}
XMPlayer_Z::~XMPlayer_Z() {}
