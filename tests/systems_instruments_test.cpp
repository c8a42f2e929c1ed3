// Fuel quantity, fuel selector, outside air temperature and control
// surfaces, driven through their records.
#include <cstring>
#include <string>

#include "tests/support/callbacks.h"

namespace {

class SystemsInstruments : public MODULE_TEST {};

TEST_F(SystemsInstruments, FuelNeedleStaysOnTheDial) {
  auto* needle = gauge_element_as<ELEMENT_NEEDLE>("Fuel", 1);
  struct {
    // Readings are held between 0 and 75: 80 gives 75, -3 gives 0, and the infinities land on the
    // two ends.
    double gallons, expected;
  } cases[] = {{80, 75}, {75, 75}, {-3, 0}, {0, 0}, {25, 25}, {50, 50}, {INF, 75}, {-INF, 0}};
  for (const auto& c : cases) { EXPECT_EQ(needle_value(needle, c.gallons), c.expected) << c.gallons; }
  // NaN passes through the limits. It equals nothing, itself included, so it cannot be a row of
  // the table.
  EXPECT_TRUE(std::isnan(needle_value(needle, NaN)));
}

TEST_F(SystemsInstruments, FuelSelectorPicture) {
  auto* handle = gauge_element_as<ELEMENT_ICON>("Fuel_Selector", 1);
  struct {
    int32_t position;
    // Frames do not follow the positions: 1 and 2 are swapped, and an unlisted position such as 7
    // or -1 shows frame 2, as position 1 does.
    double frame;
  } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 2}, {-1, 2}};
  for (const auto& c : cases) { EXPECT_EQ(icon_value_integer(handle, c.position), c.frame) << c.position; }
}

// The host answers 0x101A3 + k by selecting position k: four clicks from off
// turn the handle once round, clockwise.
TEST_F(SystemsInstruments, FuelSelectorClickCycle) {
  int32_t position = 0;
  std::vector<uint32_t> events;
  for (int click = 0; click < 4; ++click) {
    // Feeds the position chosen by the previous click back as the host's answer.
    host.integers = {{307, position}};
    host.calls_clear();
    EXPECT_EQ(click_area("Fuel_Selector", 1, 20, click == 3 ? 46 : 20), 1);
    // Fatal on a mismatch, because both calls are indexed below.
    ASSERT_EQ(host.calls().size(), 2u);
    EXPECT_EQ(host.calls()[0].slot, 36) << "the position is read afresh first";
    EXPECT_EQ(host.calls()[0].first, 307u);
    ASSERT_EQ(host.calls()[1].slot, 32);
    EXPECT_EQ(host.calls()[1].second, 0u) << "every event carries the value 0";
    events.push_back(static_cast<uint32_t>(host.calls()[1].first));
    position = static_cast<int32_t>(events.back() - 0x101A3);
  }
  // From 0 the events select 2, 1, 3 and then 0 again, as 0x101A5 - 0x101A3 = 2 and so on.
  EXPECT_EQ(events, (std::vector<uint32_t>{0x101A5, 0x101A4, 0x101A6, 0x101A3}));
  EXPECT_EQ(position, 0);
  // A position outside 0 to 3 sends the event that selects position 1.
  for (int32_t unlisted : {7, -1, 4}) {
    host.integers = {{307, unlisted}};
    host.calls_clear();
    EXPECT_EQ(click_area("Fuel_Selector", 1, 0, 0, 0), 1);
    EXPECT_EQ(host.calls_to(32).at(0).first, 0x101A4u) << unlisted;
  }
}

// Writes the text into a host buffer of characters + 1 bytes.
struct OAT_READING {
  std::string text;
  double returned;
  double unit_frame;
};

OAT_READING read_oat(double token350, double token335) {
  auto* digits = gauge_element_as<ELEMENT_STRING>("Temperature", 1);
  auto* unit = gauge_element_as<ELEMENT_ICON>("Temperature", 2);
  char buffer[4];
  // Three characters and a terminator fit. If the terminator were not written, the X would stay
  // and show up in the text.
  std::memset(buffer, 'X', sizeof buffer);
  digits->text = buffer;
  set_number(digits->source[0], token350);
  set_number(digits->source[1], token335);
  double returned = digits->callback(digits);
  // The buffer ends with this function but the element lives on, so the pointer must not stay
  // behind.
  digits->text = nullptr;
  return {std::string(buffer, strnlen(buffer, sizeof buffer)), returned, icon_value(unit, token335)};
}

TEST_F(SystemsInstruments, TemperatureTextAndUnit) {
  struct {
    // token350 times 256 is degrees Celsius, and a token335 of 0 selects Fahrenheit: 22 becomes 22
    // * 1.8 + 32 = 71.6, shown cut to 71. Values are held to -99 and 999, so 5 * 256 = 1280 gives
    // 999 and -0.5 * 256 = -128 gives -99. A NaN token335 counts as Celsius, and -0.4 shows as 0
    // without a sign.
    double token350, token335;
    const char* text;
    double returned, unit;
  } cases[] = {
      {22.0 / 256, 1, " 22", 22, 1},    {22.0 / 256, 0, " 71", 71.6, 0},
      {5, 1, "999", 999, 1},            {-0.5, 1, "-99", -99, 1},
      {-40.0 / 256, 1, "-40", -40, 1},  {-40.0 / 256, 0, "-40", -40, 0},
      {-0.4 / 256, 1, "  0", -0.4, 1},  {-0.3, 0, "-99", -99, 0},
      {22.0 / 256, NaN, " 22", 22, 1},  {INF, 1, "999", 999, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.token350 << " " << c.token335);
    OAT_READING r = read_oat(c.token350, c.token335);
    EXPECT_EQ(r.text, c.text);
    EXPECT_NEAR(r.returned, c.returned, 1e-9);
    EXPECT_EQ(r.unit_frame, c.unit);
  }
  // Text and return value part ways here: the digits show 0 while the NaN is returned as it is.
  OAT_READING nan = read_oat(NaN, 1);
  EXPECT_EQ(nan.text, "  0");
  EXPECT_TRUE(std::isnan(nan.returned));
}

}  // namespace
