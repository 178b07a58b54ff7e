/*
 * Every member here, including Init and Update, has an empty body.
 */
#include "Core/AsyncManager_Z.h"

AsyncManager_Z::AsyncManager_Z() {}
AsyncManager_Z::~AsyncManager_Z() {}
void AsyncManager_Z::Init() {}
void AsyncManager_Z::Update(f32) {}
