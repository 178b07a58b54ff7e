// The key-to-resource table that skinned and level-of-detail records carry for the
// animation and sound managers: u32 count, then per entry a s32 key and the object id
// of the resource (a link). Animation keys: AnimKey(symbol, variant).
#pragma once
#include "PayloadWriter.h"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int32_t AnimKey(int32_t symbol, int32_t variant) { return symbol | ((variant - 1) << 16); }

void WriteResourceTable(PayloadWriter& w, const std::vector<std::pair<int32_t, std::string>>& entries);
