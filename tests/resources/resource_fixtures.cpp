/*
 * Reads the built module in two ways: bitmaps come from its file, parsed once and kept, while
 * gauge names and element trees come from the library loaded in the process. A bitmap or gauge
 * that is not found counts as a test failure but still yields an empty value, so the calling test
 * runs on.
 */
#include "tests/resources/resource_fixtures.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/recording_host.h"

const MODULE_RESOURCES& built_resources() {
  static const MODULE_RESOURCES resources{std::string(tiveron_module_path())};
  return resources;
}

MODULE_BITMAP built_bitmap(int32_t id) {
  std::optional<MODULE_BITMAP> bitmap = built_resources().bitmap(id);
  EXPECT_TRUE(bitmap) << "the built module has no bitmap " << id;
  return bitmap.value_or(MODULE_BITMAP{});
}

std::string committed_folder() { return TIVERON_RESOURCE_FOLDER; }

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

void elements_collect(const ELEMENT_HEADER* e, std::vector<const ELEMENT_HEADER*>* out) {
  out->push_back(e);
  // A null next marks a leaf; otherwise it is a null-terminated array of children, so a parent
  // always comes before its subtree.
  if (e->next)
    for (ELEMENT_HEADER* const* child = e->next; *child; ++child) elements_collect(*child, out);
}

}  // namespace

std::vector<const ELEMENT_HEADER*> gauge_elements(const std::string& gauge) {
  std::vector<const ELEMENT_HEADER*> out;
  GAUGEHDR* header = tiveron_module().find_gauge(gauge);
  EXPECT_TRUE(header) << "no gauge " << gauge;
  if (header) elements_collect(*header->elements, &out);
  return out;
}

std::vector<std::string> gauge_names() {
  std::vector<std::string> names;
  for (GAUGEHDR* const* g = tiveron_module().linkage()->gauges; *g; ++g) names.push_back((*g)->name);
  return names;
}
