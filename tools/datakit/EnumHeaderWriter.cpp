/*
 * Builds the enum header text: a comment line, the enum head, each symbol tab-indented with a
 * comma and its optional comment, then "};", every line ending in lineEnd.
 */
#include "EnumHeaderWriter.h"

std::string EnumHeaderText(const std::string& enumName, const std::vector<EnumSymbol>& symbols,
                           const std::string& lineEnd)
{
    std::string text = "// Symbols of " + enumName + ", numbered by their order." + lineEnd;
    text += "enum " + enumName + lineEnd + "{" + lineEnd;
    for (const EnumSymbol& s : symbols) {
        text += "\t" + s.name + ",";
        if (!s.comment.empty()) text += "\t// " + s.comment;
        text += lineEnd;
    }
    return text + "};" + lineEnd;
}
