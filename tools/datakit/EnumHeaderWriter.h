// Symbol headers: the C enum files whose enumerators, in order, number the message,
// animation and sound symbols ("enum NAME {", one name per line followed by a comma,
// "};"). Comments may precede the enum and follow a name.
#pragma once
#include <string>
#include <vector>

struct EnumSymbol {
    std::string name;
    std::string comment;        // "" for none; written as "// comment" after the name
};

// The header text; lineEnd "\r\n" or "\n" (a line comment runs to the next LF).
std::string EnumHeaderText(const std::string& enumName, const std::vector<EnumSymbol>& symbols,
                           const std::string& lineEnd = "\r\n");
