/*
 * Gives ObjectBankManager_Z a constructor and destructor that do nothing.
 */
#include "Core/ObjectBankManager_Z.h"

ObjectBankManager_Z::ObjectBankManager_Z() {}
ObjectBankManager_Z::~ObjectBankManager_Z() {}
