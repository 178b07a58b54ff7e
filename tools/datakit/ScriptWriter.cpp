/*
 * Joins lines into script text, can XOR every byte with one key byte, and writes the result as raw
 * bytes after creating the parent folders.
 */
#include "ScriptWriter.h"
#include <fstream>

std::string ScriptText(const std::vector<std::string>& lines, const std::string& lineEnd)
{
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

std::string ScrambleScript(const std::string& text, uint32_t key)
{
    std::string out(text);
    // Only the key's low byte counts, so a second pass restores the text.
    for (char& c : out) c = char(uint8_t(c) ^ uint8_t(key));
    return out;
}

bool WriteScript(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), (std::streamsize)text.size());
    // True only if both the open and the write succeeded.
    return bool(out);
}

bool WriteScrambledScript(const std::filesystem::path& path, const std::string& text, uint32_t key)
{
    return WriteScript(path, ScrambleScript(text, key));
}
