/*
 * Writes small text and parameter payloads. Each starts with the object's name id, then a length
 * or fixed-size field, then the data.
 */
#include "SmallResourceWriters.h"

void WriteUserDefine(PayloadWriter& w, const std::string& objectName, const std::string& text)
{
    w.Name(objectName);
    w.U32(uint32_t(text.size()));
    w.Text(text);
}

void WriteUserDefineTerminated(PayloadWriter& w, const std::string& objectName, const std::string& text)
{
    w.Name(objectName);
    // The all-ones value takes the place of the length. The end of the text is marked instead by
    // the zero byte written after it.
    w.U32(0xFFFFFFFFu);
    w.Text(text);
    w.U8(0);
}

void WriteTxt(PayloadWriter& w, const std::string& objectName, const std::string& contents)
{
    w.Name(objectName);
    w.U32(uint32_t(contents.size()));
    w.Text(contents);
}

void WriteXml(PayloadWriter& w, const std::string& objectName, const std::string& xmlText)
{
    WriteTxt(w, objectName, xmlText);
}

void WriteEngineParameters(PayloadWriter& w, const std::string& objectName, const std::string& setName,
                           const std::array<float, 15>& values)
{
    w.Name(objectName);
    w.FixedText(setName, 16);
    for (float v : values) w.F32(v);
}
