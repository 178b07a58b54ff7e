/*
 * Gives ResourceObject_Z a defaulted constructor and destructor, with no setup or cleanup of their
 * own.
 */
#include "Core/ResourceObject_Z.h"

ResourceObject_Z::ResourceObject_Z() = default;
ResourceObject_Z::~ResourceObject_Z() = default;
