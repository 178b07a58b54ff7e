// Payload writers of the engine's small resources, each a whole payload opening with the
// object's name id (BaseObject_Z::Load): "UserDefine", "Txt", "Xml", "EngineParameters".
#pragma once
#include "PayloadWriter.h"
#include <array>
#include <string>

// u32 length, then the text as stored ("[A;B]" ...).
void WriteUserDefine(PayloadWriter& w, const std::string& objectName, const std::string& text);
// Length 0xFFFFFFFF, then the text and its zero byte.
void WriteUserDefineTerminated(PayloadWriter& w, const std::string& objectName, const std::string& text);
// u32 size, then the bytes.
void WriteTxt(PayloadWriter& w, const std::string& objectName, const std::string& contents);
void WriteXml(PayloadWriter& w, const std::string& objectName, const std::string& xmlText);
// 16 name characters (zero-padded), then 15 floats; -1612.0 means "not set".
constexpr float ENGINE_PARAM_NOT_SET = -1612.0f;
void WriteEngineParameters(PayloadWriter& w, const std::string& objectName, const std::string& setName,
                           const std::array<float, 15>& values);
