// A version block (VS_VERSIONINFO) read as the Windows version API reads
// it: nodes of a length, a value and children on 4-byte boundaries, keys
// and texts in UTF-16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A text of the block's string table for US English and Unicode, or else
// its first: "FileVersion" gives "1.0.0". `what` names the block in the
// MODULE_ERROR thrown when it is malformed.
std::optional<std::string> version_block_string(const std::vector<uint8_t>& block, const std::string& key,
                                                const std::string& what);
