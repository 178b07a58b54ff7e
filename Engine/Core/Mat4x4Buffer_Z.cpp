#include "Core/Mat4x4Buffer_Z.h"

Mat4x4Buffer_Z::Mat4x4Buffer_Z() {}
Mat4x4Buffer_Z::~Mat4x4Buffer_Z() {}
