// Console scripts: plain ".tsc" text, and the scrambled ".csc" form in which every byte is
// XORed with the low byte of the data key.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The lines joined, each ended by lineEnd ("\r\n", "\n" or "\r").
std::string ScriptText(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n");
// Every byte XORed with the key's low byte (the same call unscrambles).
std::string ScrambleScript(const std::string& text, uint32_t key);
// Writes the text as it is, or scrambled, making the folders; false when it cannot.
bool WriteScript(const std::filesystem::path& path, const std::string& text);
bool WriteScrambledScript(const std::filesystem::path& path, const std::string& text, uint32_t key);
