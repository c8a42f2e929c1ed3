/*
 * Finds one string by its key in a version block, which is a tree of nodes. version_node_read
 * works out a node's bounds, version_children steps through a parent's children until the visitor
 * returns true, and version_block_string goes down with them from the root to StringFileInfo, to a
 * string table and to the entry. The UTF-16 text found is handed back as UTF-8. The result is
 * nullopt when there is no table or no such key, while a node of a wrong length goes to the
 * reader's fail.
 */
#include "host/core/version_block.h"

#include <algorithm>

#include "host/core/byte_reader.h"
#include "host/core/resource_files.h"

namespace {

// A node of a version block: its length, its value's length, whether the
// value is text, its key, then the value and the child nodes, each starting
// on a 4-byte boundary of the block.
struct VERSION_NODE {
  uint64_t start = 0, end = 0;
  std::u16string key;
  uint64_t value = 0, value_end = 0;
  uint64_t children = 0;
};

// Positions count from the start of the block, not of the node. `limit` is the parent's end, so a
// child cannot claim bytes beyond its parent.
VERSION_NODE version_node_read(const BYTE_READER& in, uint64_t start, uint64_t limit) {
  VERSION_NODE node;
  node.start = start;
  uint16_t length = in.u16(start, "a version block node");
  uint16_t value_length = in.u16(start + 2, "a version block node");
  uint16_t text = in.u16(start + 4, "a version block node");
  // A length of at least 6 puts the end past the start, so the walk over children moves forward
  // even when a file says 0.
  if (length < 6 || start + length > limit) in.fail("has a version block node of a wrong length");
  node.end = start + length;
  uint64_t at = start + 6;
  for (uint16_t c; (c = in.u16(at, "a version block key")) != 0; at += 2) node.key.push_back(static_cast<char16_t>(c));
  // At start 0, a key of three characters has its NUL at byte 12, so the value begins at 14
  // rounded up to 16. If the node ends sooner, the value is empty.
  node.value = std::min(resource_align4(at + 2), node.end);
  // The length of a text value counts 16-bit units, that of a binary value bytes.
  uint64_t value_bytes = text == 1 ? uint64_t{value_length} * 2 : value_length;
  node.value_end = std::min(node.value + value_bytes, node.end);
  node.children = std::min(resource_align4(node.value_end), node.end);
  return node;
}

template <typename VISIT>
void version_children(const BYTE_READER& in, const VERSION_NODE& parent, VISIT&& visit) {
  for (uint64_t at = parent.children; at + 6 <= parent.end;) {
    VERSION_NODE child = version_node_read(in, at, parent.end);
    if (visit(child)) return;
    // A child's length need not include the padding behind it: after one that ends at 50, the next
    // begins at 52.
    at = resource_align4(child.end);
  }
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair and skips its second half: D83D DE00 becomes 0x1F600. A surrogate
    // without its partner is encoded by itself in three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Widens each char separately, which is right for ASCII keys only.
std::u16string ascii_to_utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

// The string tables of a version block: the one for US English and Unicode
// when there is one, else the first.
std::optional<std::string> version_block_string(const std::vector<uint8_t>& block, const std::string& key,
                                                const std::string& what) {
  BYTE_READER in(block.data(), block.size(), what);
  VERSION_NODE root = version_node_read(in, 0, block.size());
  std::optional<VERSION_NODE> table;
  version_children(in, root, [&](const VERSION_NODE& info) {
    if (info.key != u"StringFileInfo") return false;
    version_children(in, info, [&](const VERSION_NODE& candidate) {
      // The first table is the fallback while the walk goes on looking for the preferred one.
      if (!table) table = candidate;
      if (candidate.key == u"040904B0" || candidate.key == u"040904b0") {
        table = candidate;
        return true;
      }
      return false;
    });
    // The first StringFileInfo ends the search, even if it held no table.
    return true;
  });
  if (!table) return std::nullopt;
  std::optional<std::string> found;
  const std::u16string wanted = ascii_to_utf16(key);
  version_children(in, *table, [&](const VERSION_NODE& entry) {
    if (entry.key != wanted) return false;
    // The text runs to its terminator; some writers count the value's
    // length differently, so the node's end bounds it instead.
    std::u16string value;
    for (uint64_t at = entry.value; at + 2 <= entry.end; at += 2) {
      uint16_t c = in.u16(at, "a version string");
      if (c == 0) break;
      value.push_back(static_cast<char16_t>(c));
    }
    found = utf16_to_utf8(value);
    return true;
  });
  return found;
}
