// Altimeter, VSI, turn coordinator, attitude indicator and compass, driven
// through their records.
#include "tests/support/callbacks.h"

namespace {

// Feeds hand-picked numbers to the elements of five flight instruments and compares what their
// callbacks return. Each test looks its elements up by gauge name and index, the index being the
// element's place in the gauge's tree. A helper or small lambda stores a number in the element's
// variable and then calls the callback, so nothing has to be drawn. Dial clicks go through the
// recording host, which supplies the result and keeps the calls for comparison.
class FlightInstruments : public MODULE_TEST {};

TEST_F(FlightInstruments, AltimeterHandsFromAltitude) {
  auto* ten_thousands = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", 2);
  auto* thousands = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", 3);
  auto* hundreds = gauge_element_as<ELEMENT_NEEDLE>("Altimetro", 4);
  // Feet are cut to a whole number, then divided by 10 and 100 for the slower hands, again toward
  // zero: -250.7 gives -250, -25 and -2. The two faster hands keep three digits, so 10005 reads 5
  // and 0, but the slowest does not wrap and 100000 gives 1000.
  struct {
    double feet, hundreds, thousands, ten_thousands;
  } cases[] = {
      {12345.9, 345, 234, 123}, {10005, 5, 0, 100},  {99999, 999, 999, 999}, {100000, 0, 0, 1000},
      {0.99, 0, 0, 0},          {-1.5, -1, 0, 0},    {-250.7, -250, -25, -2}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feet);
    EXPECT_EQ(needle_value(hundreds, c.feet), c.hundreds);
    EXPECT_EQ(needle_value(thousands, c.feet), c.thousands);
    EXPECT_EQ(needle_value(ten_thousands, c.feet), c.ten_thousands);
  }
  // Beyond the 32-bit range the hands are free, but they must be numbers.
  for (double feet : HOSTILE_VALUES)
    for (ELEMENT_NEEDLE* hand : {hundreds, thousands, ten_thousands})
      EXPECT_TRUE(std::isfinite(needle_value(hand, feet))) << feet;
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(FlightInstruments, AltimeterBarometricDisk) {
  auto* disk = gauge_element_as<ELEMENT_SPRITE>("Altimetro", 1);
  // The setting is held between 28.1 and 31.5, and a unit above 28.1 turns the disk 100 degrees,
  // so 29.92 gives 1.82 × 100 = 182. NaN is not pulled to either end.
  auto rotation = [&](double setting) {
    set_number(disk->source_rotation, setting);
    return disk->callback_rotation(disk);
  };
  EXPECT_SAME_DOUBLE(rotation(27.5), 0.0);
  EXPECT_SAME_DOUBLE(rotation(28.1), 0.0);
  EXPECT_NEAR(rotation(29.92), 182, 1e-9);
  // The top of the range falls just short of 340.
  EXPECT_LT(rotation(31.5), 340.0);
  EXPECT_NEAR(rotation(31.5), 340.0, 1e-12);
  EXPECT_EQ(rotation(32), rotation(31.5));
  EXPECT_TRUE(std::isnan(rotation(NaN)));
}

// Each dial click makes exactly one host call and hands its result back.
TEST_F(FlightInstruments, DialClicksToggleTheirPanelWindows) {
  struct {
    const char* gauge;
    uint32_t window;
  } dials[] = {{"Altimetro", 1003}, {"VSI", 1007}, {"turn", 1005}};
  for (const auto& d : dials) {
    SCOPED_TRACE(d.gauge);
    host.calls_clear();
    host.toggle_result = 0x5A5A;
    EXPECT_EQ(click_area(d.gauge, 1, 150, 100), 0x5A5A);
    // A second answer of 0 shows that the click returns what the host said and not a fixed value.
    host.toggle_result = 0;
    EXPECT_EQ(click_area(d.gauge, 1, 150, 100, 0xFFFFFFFF), 0);
    std::vector<HOST_CALL> expected = {{.slot = 31, .first = d.window, .result = 0x5A5A},
                                       {.slot = 31, .first = d.window, .result = 0}};
    EXPECT_EQ(host.calls(), expected);
  }
}

TEST_F(FlightInstruments, VsiRate) {
  // The rate is multiplied by 0.769 and then held within ±2000: 2600 gives 1999.4, while 2601
  // would give 2000.169 and stops at 2000.
  auto* needle = gauge_element_as<ELEMENT_NEEDLE>("VSI", 1);
  EXPECT_DOUBLE_EQ(needle_value(needle, 1000), 769);
  EXPECT_NEAR(needle_value(needle, 2600), 1999.4, 1e-9);
  EXPECT_EQ(needle_value(needle, 2601), 2000);
  EXPECT_EQ(needle_value(needle, -3000), -2000);
  EXPECT_SAME_DOUBLE(needle_value(needle, 0), 0.0);
  EXPECT_TRUE(std::isnan(needle_value(needle, NaN)));
  EXPECT_EQ(needle_value(needle, INF), 2000);
}

TEST_F(FlightInstruments, TurnCoordinatorAirplaneBallAndFlag) {
  auto* airplane = gauge_element_as<ELEMENT_NEEDLE>("turn", 3);
  // Values stop at ±900 and pass unchanged between, as 546 does.
  EXPECT_EQ(needle_value(airplane, 1200), 900);
  EXPECT_EQ(needle_value(airplane, -1200), -900);
  EXPECT_EQ(needle_value(airplane, 546), 546);
  EXPECT_TRUE(std::isnan(needle_value(airplane, NaN)));

  auto* ball = gauge_element_as<ELEMENT_SLIDER>("turn", 2);
  // The lift has the same sign for both directions, so 32 and -32 both give -2. Zero comes back
  // with its own sign.
  auto lift = [&](double token) {
    set_number(ball->source_y, token);
    return ball->callback_y(ball);
  };
  EXPECT_SAME_DOUBLE(lift(32), -2.0);
  EXPECT_SAME_DOUBLE(lift(-32), -2.0);
  EXPECT_SAME_DOUBLE(lift(0.0), 0.0);
  EXPECT_SAME_DOUBLE(lift(-0.0), -0.0);
  EXPECT_TRUE(std::isnan(lift(NaN)));

  auto* flag = gauge_element_as<ELEMENT_ICON>("turn", 1);
  EXPECT_EQ(icon_value(flag, 0), 0);
  EXPECT_EQ(icon_value(flag, 1), 1);
}

TEST_F(FlightInstruments, AttitudeCardPitch) {
  auto* card = gauge_element_as<ELEMENT_SPRITE>("Attitude", 1);
  auto pitch = [&](double token) {
    set_number(card->source_y, token);
    return card->callback_y(card);
  };
  // Pitch is held within ±43, infinity included; NaN passes through.
  struct {
    double token, expected;
  } cases[] = {{50, 43}, {-60, -43}, {10, 10}, {43, 43}, {-43, -43}, {0, 0}, {INF, 43}};
  for (const auto& c : cases) { EXPECT_EQ(pitch(c.token), c.expected) << c.token; }
  EXPECT_TRUE(std::isnan(pitch(NaN)));
}

TEST_F(FlightInstruments, CompassStrip) {
  auto* card = gauge_element_as<ELEMENT_MOVING_IMAGE>("Whiskey", 1);
  auto strip = [&](double heading) {
    set_number(card->source_x, heading);
    return card->callback_x(card);
  };
  // The strip position is 360 minus the heading, and a result outside 0 to 360 becomes 0: -1 would
  // give 361 and 361 would give -1.
  struct {
    double heading, expected;
  } cases[] = {{0, 360}, {90, 270}, {359.5, 0.5}, {360, 0}, {-1, 0}, {361, 0}, {NaN, 0}, {INF, 0}};
  for (const auto& c : cases) { EXPECT_EQ(strip(c.heading), c.expected) << c.heading; }
  // The y callback answers 1 whatever its variable holds.
  for (double v : HOSTILE_VALUES) {
    set_number(card->source_y, v);
    EXPECT_EQ(card->callback_y(card), 1);
  }
}

}  // namespace
