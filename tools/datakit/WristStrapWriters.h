// WristStrapWriters: the wrist-strap notice's big files: one per console language
// (DATA\LOAD\LANG<id>\<name>.DBR), each with the notice pictures of that language in both
// television shapes, named as the notice screen asks for them:
// "DB:>" folder ">" image "_<Language>" "1.33"|"1.77" ".TGA".
#pragma once
#include "BigFileWriter.h"
#include <string>
#include <vector>

// Blocks large enough for one 640 x 480 24-bit picture.
constexpr uint32_t WRIST_STRAP_BLOCK_SIZE = 0x100000;

// The record name of a picture; language ids outside 1 to 6 take the English name.
std::string WristStrapRecordName(int language, const std::string& folder, const std::string& image, bool wide);
// The big file of one language: the pictures of each image (1.33 and 1.77), 640 x 480,
// 24-bit, with the notice drawn in the host's 8 x 8 glyphs. False with error set on failure.
bool MakeWristStrapBigFile(BigFileWriter& out, int language, const std::string& folder,
                           const std::vector<std::string>& images, std::string& error);
