// The two course deviation indicators, driven through their records.
#include "tests/support/callbacks.h"

namespace {

class NavInstruments : public MODULE_TEST {};

TEST_F(NavInstruments, Vor1NeedlesStopAtFullScale) {
  for (int index : {4, 5}) {
    auto* needle = gauge_element_as<ELEMENT_NEEDLE>("vor1", index);
    SCOPED_TRACE(index);
    struct {
      double token, expected;
    } cases[] = {{1.7, 1}, {1, 1}, {-1, -1}, {0, 0}, {-5, -1}, {0.25, 0.25}, {INF, 1}, {-INF, -1}};
    // The needle's value is its token held to -1 to 1: 1.7 gives 1, -5 gives -1, and 0.25 passes
    // through as it is. The infinities stop at the same ends.
    for (const auto& c : cases) { EXPECT_EQ(needle_value(needle, c.token), c.expected) << c.token; }
    // NaN passes through the limits unchanged. It needs a check of its own because NaN never
    // compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(needle_value(needle, NaN)));
  }
}

// The flags read the receiver's own records, refreshed at every call; the
// elements' tokens 852 and 853 change nothing.
TEST_F(NavInstruments, Vor1ToFromWindowAndGlideSlopeFlag) {
  auto* tofrom = gauge_element_as<ELEMENT_ICON>("vor1", 2);
  auto* gs = gauge_element_as<ELEMENT_ICON>("vor1", 3);
  // A warning other than zero wins over everything: the to-from window shows frame 2 and the glide
  // slope flag frame 0. Otherwise state 1 gives frame 0, state 2 gives frame 1 and other states
  // frame 2, while a nonzero glide slope value gives frame 1. NaN counts as nonzero and -0.0 as
  // zero.
  struct {
    double warning;
    int32_t tofrom_state;
    double glideslope;
    double tofrom_frame, gs_frame;
  } cases[] = {
      {0, 1, 0, 0, 0}, {0, 2, 0, 1, 0},   {0, 0, 1, 2, 1},   {0, 3, 1, 2, 1},
      {1, 1, 1, 2, 0}, {1, 2, 0, 2, 0},   {NaN, 1, 1, 2, 0}, {0, -1, NaN, 2, 1},
      {-0.0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.warning << " " << c.tofrom_state << " " << c.glideslope);
    host.numbers = {{848, c.warning}, {44, c.glideslope}};
    host.integers = {{43, c.tofrom_state}};
    for (double own : {0.0, 1.0, 2.0}) {
      EXPECT_EQ(icon_value(tofrom, own), c.tofrom_frame);
      EXPECT_EQ(icon_value(gs, own), c.gs_frame);
    }
  }
  // Calling the callbacks directly shows their host traffic: each looks up its own token first and
  // then 848, and the total of four leaves no room for other calls.
  host.calls_clear();
  tofrom->callback(tofrom);
  gs->callback(gs);
  std::vector<HOST_CALL> lookups = host.calls_to(36);
  ASSERT_EQ(lookups.size(), 4u);
  EXPECT_EQ(lookups[0].first, 43u);
  EXPECT_EQ(lookups[1].first, 848u);
  EXPECT_EQ(lookups[2].first, 44u);
  EXPECT_EQ(lookups[3].first, 848u);
  EXPECT_EQ(lookups[1].second, lookups[3].second) << "both flags share the record of token 848";
  EXPECT_EQ(host.calls().size(), 4u);
}

TEST_F(NavInstruments, Vor2ToFromFromTheLow16Bits) {
  auto* tofrom = gauge_element_as<ELEMENT_ICON>("vor2", 2);
  // Just the low half of the token counts: 65537 is 0x10001, so it reads as 1 and gives frame 0,
  // and -65535 is 0xFFFF0001 with the same result. A low half above 2, such as 65535, gives -1.
  struct {
    int32_t token;
    double frame;
  } cases[] = {{1, 0}, {2, 1}, {0, 2}, {3, -1}, {65535, -1}, {65537, 0}, {65536, 2}, {-65535, 0}};
  for (const auto& c : cases) { EXPECT_EQ(icon_value_integer(tofrom, c.token), c.frame) << c.token; }
  EXPECT_TRUE(host.calls().empty()) << "the second receiver's window calls no host service";
}

}  // namespace
