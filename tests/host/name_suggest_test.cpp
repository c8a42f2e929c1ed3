// "Did you mean": near names are offered, far ones are not.
#include <gtest/gtest.h>

#include "host/core/name_suggest.h"

namespace {

struct SUGGEST_CASE {
  const char* typed;
  const char* expected;  // empty: nothing offered
};

TEST(NAME_SUGGEST, OffersOnlyNearNames) {
  const std::vector<std::string> known = {"visible", "background_color", "gauge00", "render", "lint", "Altimetro"};
  const SUGGEST_CASE cases[] = {
      {"visble", "visible"},   {"backround_color", "background_color"},
      {"guage00", "gauge00"},  {"rendr", "render"},
      {"RENDER", "render"},    {"altimeter", "Altimetro"},
      {"paint", ""},           {"x", ""},
      {"", ""},                {"colour", ""},
  };
  // Case is ignored when comparing, but the known spelling is what comes back: "altimeter" is two
  // edits from "altimetro" and yields "Altimetro". An empty result means no offer.
  for (const SUGGEST_CASE& c : cases) EXPECT_EQ(name_closest(c.typed, known), c.expected) << c.typed;
}

TEST(NAME_SUGGEST, SwappedNeighboursAreOneEdit) {
  // Swapping "ua" to "au" costs one edit; with single-letter changes alone it would cost two.
  EXPECT_EQ(name_edit_distance("guage", "gauge"), 1u);
  EXPECT_EQ(name_edit_distance("abc", "abc"), 0u);
  EXPECT_EQ(name_edit_distance("", "abc"), 3u);
  // Two letters replaced and one added.
  EXPECT_EQ(name_edit_distance("kitten", "sitting"), 3u);
}

}  // namespace
