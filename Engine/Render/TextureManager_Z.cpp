#include "Render/TextureManager_Z.h"

TextureManager_Z::TextureManager_Z() {}
TextureManager_Z::~TextureManager_Z() {}
void TextureManager_Z::Init() {}
