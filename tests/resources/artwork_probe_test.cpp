// The few pixels of the artwork that carry meaning, probed in the bitmaps
// the built module carries: where needles aim there are dial marks; masks
// open where the gauges put their windows and elsewhere repeat the face;
// shared pictures match; the strip, card and scales stand where the
// gauges' numbers need them.
#include <cmath>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "host/core/token_store.h"
#include "tests/resources/resource_fixtures.h"
#include "tests/support/tiveron_module.h"

namespace {

struct SPOT {
  int x, y;
};

// What the host shows at a background pixel of a gauge before its moving
// parts: the face, or a mask's artwork where a mask covers it.
struct FACE_VIEW {
  const ELEMENT_HEADER* face;
  MODULE_BITMAP picture;
  std::vector<std::pair<const ELEMENT_HEADER*, MODULE_BITMAP>> masks;

  explicit FACE_VIEW(const std::string& gauge) {
    std::vector<const ELEMENT_HEADER*> elements = gauge_elements(gauge);
    face = elements.front();
    picture = built_bitmap(face->bitmap_id);
    for (const ELEMENT_HEADER* e : elements)
      if (e->kind == ELEMENT_TYPE_SPRITE || e->kind == ELEMENT_TYPE_MOVING_IMAGE)
        masks.emplace_back(e, built_bitmap(e->bitmap_id + 1));
  }
  uint32_t face_pixel(SPOT p) const { return pixel_at(picture, p.x - face->position.x, p.y - face->position.y); }
  // Each mask's own pixel over the spot, where the mask paints one.
  std::vector<uint32_t> mask_pixels(SPOT p) const {
    std::vector<uint32_t> out;
    for (const auto& [e, mask] : masks) {
      int x = p.x - e->position.x, y = p.y - e->position.y;
      if (x >= 0 && y >= 0 && x < mask.width && y < mask.height && pixel_at(mask, x, y) != 0)
        out.push_back(pixel_at(mask, x, y));
    }
    return out;
  }
};

std::string hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", rgb);
  return text;
}

void expect_mark(const FACE_VIEW& view, SPOT p, const std::string& what) {
  uint32_t face = view.face_pixel(p);
  EXPECT_TRUE(dial_mark(face)) << what << ": face pixel (" << p.x << ", " << p.y << ") is " << hex(face)
                               << ", not a dial mark";
  for (uint32_t over : view.mask_pixels(p))
    EXPECT_TRUE(dial_mark(over)) << what << ": a mask covers (" << p.x << ", " << p.y << ") with " << hex(over);
}

// The dials' own black, which the artwork keeps off pure black.
constexpr uint32_t DIAL_BLACK = 0x141414;

// Where a point lies out on an instrument's case, beyond its dial, the mark
// it names is the one its ray meets at the dial's edge: walking in from the
// point toward the pivot, the first pixel that is not the case's.
SPOT mark_on_ray(const FACE_VIEW& view, PIXPOINT pivot, PIXPOINT point) {
  double dx = pivot.x - point.x, dy = pivot.y - point.y, length = std::hypot(dx, dy);
  for (double step = 0; step <= 24 && step < length; step += 0.5) {
    SPOT p = {static_cast<int>(std::lround(point.x + dx * step / length)),
              static_cast<int>(std::lround(point.y + dy * step / length))};
    uint32_t face = view.face_pixel(p);
    if (dial_mark(face) || face == DIAL_BLACK) return p;
  }
  return {point.x, point.y};
}

// Every needle aims at a dial mark at each point of its table. The turn
// coordinator's airplane is the one needle read by either wing tip; it has
// a test of its own below.
TEST(NeedleMarks, EveryCalibrationPointLiesOnADialMark) {
  for (const std::string& gauge : gauge_names()) {
    if (gauge == "turn") continue;
    FACE_VIEW view(gauge);
    for (const ELEMENT_HEADER* e : gauge_elements(gauge)) {
      if (e->kind != ELEMENT_TYPE_NEEDLE) continue;
      const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
      for (uint32_t i = 0; i < needle->calibration_points; ++i) {
        const NONLINEARITY& n = needle->calibration[i];
        expect_mark(view, mark_on_ray(view, e->position, n.point),
                    gauge + " needle " + std::to_string(e->bitmap_id) + " value " + std::to_string(n.value));
      }
    }
  }
}

// Level marks under both wing tips at rest; at ±546 the lower wing tip
// meets the standard-rate mark by L or R. The table's points are the right
// wing's, so a left turn is read through the pivot.
TEST(NeedleMarks, TurnCoordinatorWingTipsMeetItsMarks) {
  FACE_VIEW view("turn");
  const auto* airplane = reinterpret_cast<const ELEMENT_NEEDLE*>(gauge_elements("turn").back());
  ASSERT_EQ(airplane->header.kind, ELEMENT_TYPE_NEEDLE);
  PIXPOINT pivot = airplane->header.position;
  auto left_wing = [&](PIXPOINT right) { return SPOT{2 * pivot.x - right.x, 2 * pivot.y - right.y}; };
  std::map<double, PIXPOINT> point;
  for (uint32_t i = 0; i < airplane->calibration_points; ++i)
    point[airplane->calibration[i].value] = airplane->calibration[i].point;
  expect_mark(view, {point[0].x, point[0].y}, "right level mark");
  expect_mark(view, left_wing(point[0]), "left level mark");
  expect_mark(view, {point[546].x, point[546].y}, "R standard-rate mark");
  expect_mark(view, left_wing(point[-546]), "L standard-rate mark");
  // Banked steeper than standard rate, the wings point past every mark:
  // beyond the tips' reach (where the level marks begin) out to the dial's
  // edge lies open dial. Nearer the pivot the left wing's line at 900 meets
  // the inclinometer, which spans the ball's whole travel.
  for (SPOT towards : {SPOT{point[900].x, point[900].y}, left_wing(point[-900])}) {
    double dx = towards.x - pivot.x, dy = towards.y - pivot.y, length = std::hypot(dx, dy);
    for (double r = std::hypot(point[0].x - pivot.x, point[0].y - pivot.y); r <= 125; r += 1) {
      SPOT p = {static_cast<int>(std::floor(pivot.x + 0.5 + dx * r / length)),
                static_cast<int>(std::floor(pivot.y + 0.5 + dy * r / length))};
      EXPECT_TRUE(dial_background(view.face_pixel(p))) << "(" << p.x << ", " << p.y << ") toward (" << towards.x
                                                       << ", " << towards.y << ")";
    }
  }
}

// Every needle that turns about a pivot of its own bitmap points straight
// along +x from it, as the host turns it: the ink of its outer half centres
// on the row through the pivot. A needle drawn a degree askew shows a
// degree off at every value. (The course deviation bars hang from a hinge
// outside their bitmap and are drawn square to it.)
TEST(NeedleMarks, EveryPivotedNeedleBitmapPointsAlongItsAxis) {
  std::map<int32_t, PIXPOINT> pivots;
  for (const std::string& gauge : gauge_names())
    for (const ELEMENT_HEADER* e : gauge_elements(gauge))
      if (e->kind == ELEMENT_TYPE_NEEDLE && e->offset.x >= 0) pivots[e->bitmap_id] = e->offset;
  ASSERT_EQ(pivots.size(), 6u) << "the altimeter's three hands, the VSI's, the fuel needle, the airplane";
  for (const auto& [id, offset] : pivots) {
    MODULE_BITMAP needle = built_bitmap(id);
    double px = offset.x + 0.5, py = offset.y + 0.5, reach = 0;
    for (int y = 0; y < needle.height; ++y)
      for (int x = 0; x < needle.width; ++x)
        if (pixel_at(needle, x, y) != 0) reach = std::max(reach, x + 0.5 - px);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < needle.height; ++y)
      for (int x = 0; x < needle.width; ++x)
        if (pixel_at(needle, x, y) != 0 && x + 0.5 - px > reach / 2) {
          sx += x + 0.5 - px;
          sy += y + 0.5 - py;
          ++n;
        }
    ASSERT_GT(n, 10) << "needle " << id;
    double askew = std::atan2(sy / n, sx / n) * 180 / 3.14159265358979;
    EXPECT_NEAR(askew, 0, 0.3) << "needle " << id << " points " << askew << " degrees off its axis";
  }
}

// The pointers that read a graduated scale reach it: turned to each point
// of its table, the needle's tip ends on the mark it names, not short of
// it. (The altimeter's thousands hand reads the numerals, inside the
// graduations, and the ten-thousands pointer an index ring of its own.)
TEST(NeedleMarks, PointersReachTheirMarks) {
  const std::pair<const char*, int32_t> pointers[] = {{"VSI", BMP_VSI_NEEDLE},
                                                      {"Altimetro", BMP_ALTIMETER_HUNDREDS},
                                                      {"Altimetro", BMP_ALTIMETER_TEN_THOUSANDS},
                                                      {"Fuel", BMP_FUEL_NEEDLE}};
  for (const auto& [gauge, id] : pointers) {
    FACE_VIEW view(gauge);
    const ELEMENT_NEEDLE* needle = nullptr;
    for (const ELEMENT_HEADER* e : gauge_elements(gauge))
      if (e->kind == ELEMENT_TYPE_NEEDLE && e->bitmap_id == id) needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
    ASSERT_TRUE(needle) << gauge;
    MODULE_BITMAP bitmap = built_bitmap(id);
    double reach = 0;
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x)
        if (pixel_at(bitmap, x, y) != 0) reach = std::max(reach, x + 1.0 - needle->header.offset.x);
    for (uint32_t i = 0; i < needle->calibration_points; ++i) {
      const PIXPOINT& point = needle->calibration[i].point;
      double dx = point.x - needle->header.position.x, dy = point.y - needle->header.position.y;
      double length = std::hypot(dx, dy);
      bool marked = false;
      for (double r = reach - 3; r <= reach; r += 0.5) {
        SPOT p = {static_cast<int>(std::floor(needle->header.position.x + 0.5 + dx * r / length)),
                  static_cast<int>(std::floor(needle->header.position.y + 0.5 + dy * r / length))};
        marked = marked || dial_mark(view.face_pixel(p));
      }
      EXPECT_TRUE(marked) << gauge << " needle " << id << " reaching " << reach << " px at value "
                          << needle->calibration[i].value << " ends on no mark";
    }
  }
}

// A mask's pixels outside its window are the face's own, so the mask's
// artwork lies exactly over the face's.
TEST(Masks, RepeatTheFaceOutsideTheirWindows) {
  for (const std::string& gauge : gauge_names()) {
    FACE_VIEW view(gauge);
    for (const auto& [e, mask] : view.masks) {
      int copied = 0, differing = 0;
      for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
          uint32_t m = pixel_at(mask, x, y);
          if (m == 0) continue;
          ++copied;
          if (m != view.face_pixel({e->position.x + x, e->position.y + y})) ++differing;
        }
      EXPECT_EQ(differing, 0) << gauge << " mask " << e->bitmap_id + 1 << ": " << differing << " of " << copied
                              << " pixels differ from the face";
    }
  }
}

struct WINDOW_CASE {
  int32_t mask;
  std::vector<SPOT> open, closed;  // in the mask's own pixels
};

void PrintTo(const WINDOW_CASE& c, std::ostream* out) { *out << "mask " << c.mask; }

// Windows as the gauges describe them: the barometric window filling its
// mask; the compass window whole but for the lubber line; the horizon
// card's square round the aircraft symbol; the bank ring's dome cut flat;
// the course cards open round the inner face, out to the corners.
const WINDOW_CASE WINDOWS[] = {
    {BMP_ALTIMETER_BARO_MASK, {{18, 26}, {8, 26}, {33, 26}, {18, 8}, {18, 45}, {33, 2}, {33, 50}}, {{0, 0}, {0, 52}}},
    {BMP_COMPASS_STRIP_MASK, {{0, 0}, {35, 15}, {39, 15}, {74, 29}}, {{36, 0}, {37, 15}, {38, 29}}},
    {BMP_ATTITUDE_CARD_MASK, {{81, 40}, {2, 2}, {160, 160}, {40, 120}}, {{82, 81}, {10, 81}, {82, 5}}},
    {BMP_ATTITUDE_RING_MASK, {{122, 3}, {10, 121}, {234, 121}, {60, 200}}, {{0, 0}, {244, 0}, {121, 121}}},
    {BMP_VOR1_CARD_MASK, {{134, 15}, {134, 250}, {15, 134}, {252, 134}, {0, 0}, {266, 262}}, {{134, 134}}},
    {BMP_VOR2_CARD_MASK, {{132, 15}, {132, 252}, {15, 134}, {250, 134}, {0, 0}, {264, 264}}, {{132, 134}}},
};

class WINDOW_TEST : public ::testing::TestWithParam<WINDOW_CASE> {};

TEST_P(WINDOW_TEST, OpensWhereTheGaugeShowsItsMovingPart) {
  MODULE_BITMAP mask = built_bitmap(GetParam().mask);
  for (SPOT p : GetParam().open) EXPECT_EQ(pixel_at(mask, p.x, p.y), 0u) << "(" << p.x << ", " << p.y << ") is closed";
  for (SPOT p : GetParam().closed) EXPECT_NE(pixel_at(mask, p.x, p.y), 0u) << "(" << p.x << ", " << p.y << ") is open";
}

INSTANTIATE_TEST_SUITE_P(Gauges, WINDOW_TEST, ::testing::ValuesIn(WINDOWS),
                         [](const auto& info) { return std::to_string(info.param.mask); });

TEST(Masks, CompassLubberLineFallsOnTheBodysLine) {
  MODULE_BITMAP mask = built_bitmap(BMP_COMPASS_STRIP_MASK), body = built_bitmap(BMP_COMPASS_BODY);
  for (int y = 0; y < mask.height; ++y)
    for (int x : {36, 37, 38}) EXPECT_GE(luminance(pixel_at(mask, x, y)), 200) << x << ", " << y;
  for (int y = 29; y <= 82; ++y) {
    for (int x : {58, 59, 60}) EXPECT_GE(luminance(pixel_at(body, x, y)), 200) << x << ", " << y;
    EXPECT_LT(luminance(pixel_at(body, 57, y)), 100) << y;
    EXPECT_LT(luminance(pixel_at(body, 61, y)), 100) << y;
  }
}

// The fixed aircraft symbol and sky pointer where the face puts them.
TEST(Attitude, AircraftSymbolAndSkyPointerStandWhereTheCardCentres) {
  MODULE_BITMAP face = built_bitmap(BMP_ATTITUDE_FACE);
  for (SPOT p : std::vector<SPOT>{{65, 132}, {208, 132}, {100, 132}, {137, 134}, {137, 60}, {133, 63}, {142, 63}})
    EXPECT_GE(luminance(pixel_at(face, p.x, p.y)), 200) << p.x << ", " << p.y;
  for (SPOT p : std::vector<SPOT>{{62, 132}, {212, 132}, {137, 125}, {137, 50}, {128, 60}})
    EXPECT_LT(luminance(pixel_at(face, p.x, p.y)), 100) << p.x << ", " << p.y;
}

bool sky(uint32_t rgb) { return (rgb & 0xFF) > (rgb >> 16 & 0xFF) + 60; }

// Pitch marks every 10 px (5 units), short and long in turn, above the
// horizon on the sky and below it on the ground, out to the card's edges.
TEST(Attitude, HorizonOnRows128And129WithPitchMarksAboveAndBelow) {
  MODULE_BITMAP card = built_bitmap(BMP_ATTITUDE_CARD);
  for (int x = 0; x < card.width; x += 15) {
    EXPECT_GE(luminance(pixel_at(card, x, 128)), 200) << x;
    EXPECT_GE(luminance(pixel_at(card, x, 129)), 200) << x;
    EXPECT_TRUE(sky(pixel_at(card, x, 127))) << x;
  }
  for (int x : {0, 60, 196, 255}) EXPECT_TRUE(dial_background(pixel_at(card, x, 131))) << "ground at " << x;
  for (int d = 10; d <= 120; d += 10) {
    bool long_mark = d % 20 == 0;
    SCOPED_TRACE("pitch marks " + std::to_string(d) + " px from the horizon");
    EXPECT_GE(luminance(pixel_at(card, 128, 128 - d)), 200);
    EXPECT_GE(luminance(pixel_at(card, 128, 129 - d)), 200);
    EXPECT_TRUE(sky(pixel_at(card, 128, 126 - d)));
    EXPECT_TRUE(sky(pixel_at(card, 128, 131 - d)));
    EXPECT_EQ(luminance(pixel_at(card, 128 + 10, 128 - d)) >= 200, long_mark);
    EXPECT_GE(luminance(pixel_at(card, 128, 128 + d)), 200);
    EXPECT_GE(luminance(pixel_at(card, 128, 129 + d)), 200);
    EXPECT_TRUE(dial_background(pixel_at(card, 128, 126 + d)));
    EXPECT_TRUE(dial_background(pixel_at(card, 128, 131 + d)));
    EXPECT_EQ(luminance(pixel_at(card, 128 - 10, 129 + d)) >= 200, long_mark);
  }
}

TEST(Attitude, BankRingOpensItsCentreToTheCard) {
  MODULE_BITMAP ring = built_bitmap(BMP_ATTITUDE_RING);
  EXPECT_EQ(pixel_at(ring, 128, 128), 0u);
  EXPECT_EQ(pixel_at(ring, 128 + 75, 128), 0u);
  EXPECT_NE(pixel_at(ring, 128 + 90, 128 + 30), 0u);
  // Marks either side of the top at 0, 10, 20, 30, 60 and 90 degrees; none at 45.
  const double r = 95;
  for (double bank : {0.0, 10.0, 20.0, 30.0, 60.0, 90.0, -10.0, -20.0, -30.0, -60.0, -90.0}) {
    double a = bank * 3.14159265358979 / 180;
    int x = static_cast<int>(std::floor(128 + r * std::sin(a))), y = static_cast<int>(std::floor(128 - r * std::cos(a)));
    EXPECT_GE(luminance(pixel_at(ring, x, y)), 180) << "bank mark " << bank;
  }
  EXPECT_LT(luminance(pixel_at(ring, static_cast<int>(128 + r * std::sin(0.785)), static_cast<int>(128 - r * std::cos(0.785)))),
            100);
}

// Labels centred where the gauge's geometry needs them: at 1.6 px per
// degree, heading 0 under the lubber line at the strip's right end.
TEST(Compass, StripLabelsStandAtTheirColumns) {
  MODULE_BITMAP strip = built_bitmap(BMP_COMPASS_STRIP);
  const std::pair<const char*, double> labels[] = {{"N", 39},   {"33", 86},  {"30", 133.5}, {"W", 180},  {"24", 229},
                                                   {"21", 276}, {"S", 326},  {"15", 374},   {"12", 420}, {"E", 469.5},
                                                   {"6", 517},  {"3", 565},  {"N", 614}};
  for (const auto& [text, column] : labels) {
    double sum = 0, weight = 0;
    for (int x = static_cast<int>(column) - 20; x <= static_cast<int>(column) + 20; ++x)
      for (int y = 0; y < strip.height / 2; ++y) {
        double ink = std::max(0.0, luminance(pixel_at(strip, x, y)) - 60);
        sum += ink * x;
        weight += ink;
      }
    ASSERT_GT(weight, 0) << "no label " << text;
    EXPECT_NEAR(sum / weight, column, 1.0) << "label " << text;
  }
}

TEST(Compass, TicksEveryFiveDegreesLongerAtTen) {
  MODULE_BITMAP strip = built_bitmap(BMP_COMPASS_STRIP);
  const int lower = strip.height - 4, upper = strip.height / 2 + 3;
  for (int heading = 0; heading <= 360; heading += 5) {
    int column = 613 - heading * 8 / 5;  // under the lubber line at heading 0
    SCOPED_TRACE("heading " + std::to_string(heading));
    EXPECT_GE(luminance(pixel_at(strip, column, upper)), 200);
    EXPECT_EQ(luminance(pixel_at(strip, column, lower)) >= 200, heading % 10 == 0);
    EXPECT_LT(luminance(pixel_at(strip, column + 4, upper)), 100) << "between ticks";
  }
}

// The setting disk: 28.1 at 3 o'clock, then a graduation per degree
// clockwise for 340 degrees; the 20 degrees from 31.5 back to 28.1 are bare.
TEST(Altimeter, BarometricDiskRunsClockwiseFrom281AtThreeOClock) {
  MODULE_BITMAP disk = built_bitmap(BMP_ALTIMETER_BARO_DISK);
  const double cx = disk.width / 2.0, cy = disk.height / 2.0, r = 116;
  auto at = [&](double degrees) {
    double a = degrees * 3.14159265358979 / 180;
    return pixel_at(disk, static_cast<int>(std::floor(cx + r * std::sin(a))),
                    static_cast<int>(std::floor(cy - r * std::cos(a))));
  };
  EXPECT_GE(luminance(at(90)), 150) << "28.1";
  EXPECT_GE(luminance(at(90 + 100)), 150) << "29.1";
  EXPECT_GE(luminance(at(70)), 150) << "31.5";
  for (double bare : {75.0, 80.0, 85.0}) EXPECT_LT(luminance(at(bare)), 80) << bare;
  EXPECT_EQ(pixel_at(disk, 0, 0), 0u);
}

TEST(Altimeter, BarometricWindowIsDarkOnTheFace) {
  MODULE_BITMAP face = built_bitmap(BMP_ALTIMETER_FACE);
  for (SPOT p : std::vector<SPOT>{{232, 140}, {262, 135}, {262, 178}, {247, 156}})
    EXPECT_TRUE(dial_background(pixel_at(face, p.x, p.y))) << p.x << ", " << p.y;
}

// The inclinometer: a white tube with two dark lines, the ball between them.
TEST(TurnCoordinator, BallRestsBetweenTheTubesCentreLines) {
  MODULE_BITMAP face = built_bitmap(BMP_TURN_FACE), ball = built_bitmap(BMP_TURN_BALL);
  EXPECT_LT(luminance(pixel_at(face, 137, 205)), 80);
  EXPECT_LT(luminance(pixel_at(face, 166, 205)), 80);
  for (int x : {100, 150, 200}) EXPECT_GE(luminance(pixel_at(face, x, 205 - std::abs(x - 150) / 9)), 200) << x;
  EXPECT_NE(pixel_at(ball, 0, ball.height / 2), 0u);
  EXPECT_NE(pixel_at(ball, ball.width - 1, ball.height / 2), 0u);
  EXPECT_LT(luminance(pixel_at(ball, ball.width / 2, ball.height / 2)), 80) << "a dark ball";
  EXPECT_EQ(pixel_at(ball, 0, 0), 0u);
}

// The ball as the host places it, the slider's offsets from its own
// callbacks, lies wholly on the tube's glass at rest and at both ends of
// its token's range: the tube spans the ball's whole travel.
TEST(TurnCoordinator, BallLiesInTheTubeAcrossItsWholeTravel) {
  MODULE_BITMAP face = built_bitmap(BMP_TURN_FACE), ball = built_bitmap(BMP_TURN_BALL);
  ELEMENT_SLIDER slider = *reinterpret_cast<const ELEMENT_SLIDER*>(gauge_elements("turn")[2]);
  ASSERT_EQ(slider.header.bitmap_id, BMP_TURN_BALL);
  auto axis = [&](MODULE_VAR& var, auto callback, double token) {
    std::memcpy(var.value.bytes, &token, sizeof token);
    return callback ? callback(&slider) : token;
  };
  for (double token : {-TOKEN_BALL_END, -TOKEN_BALL_END / 2, 0.0, TOKEN_BALL_END / 2, TOKEN_BALL_END}) {
    SCOPED_TRACE("token 69 at " + std::to_string(token));
    int x0 = slider.header.position.x + static_cast<int>(std::lround(axis(slider.source_x, slider.callback_x, token) * slider.scale_x));
    int y0 = slider.header.position.y + static_cast<int>(std::lround(axis(slider.source_y, slider.callback_y, token) * slider.scale_y));
    int ink = 0, off_glass = 0;
    for (int y = 0; y < ball.height; ++y)
      for (int x = 0; x < ball.width; ++x) {
        if (pixel_at(ball, x, y) == 0) continue;
        ++ink;
        uint32_t under = pixel_at(face, x0 + x, y0 + y);
        // The glass is light; its wall, the centre lines and the dial are not.
        if (luminance(under) < 150) ++off_glass;
      }
    EXPECT_GT(ink, 400);
    EXPECT_EQ(off_glass, 0) << "ball pixels off the tube's glass, at (" << x0 << ", " << y0 << ")";
  }
}

// A sprite's card pixel as it shows on the face turned by `degrees`
// counter-clockwise, as the host turns a positive rotation.
SPOT card_on_face(const ELEMENT_SPRITE& card, const MODULE_BITMAP& texture, int x, int y, double degrees) {
  double a = -degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  double dx = (x + 0.5 - texture.width / 2.0) / card.texture_scale_x, dy = (y + 0.5 - texture.height / 2.0) / card.texture_scale_y;
  return {static_cast<int>(std::floor(card.header.offset.x + c * dx - s * dy)),
          static_cast<int>(std::floor(card.header.offset.y + s * dx + c * dy))};
}

class VOR_TEST : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    for (const ELEMENT_HEADER* e : gauge_elements(GetParam())) {
      if (e->kind == ELEMENT_TYPE_SPRITE) card = reinterpret_cast<const ELEMENT_SPRITE*>(e);
      if (e->kind == ELEMENT_TYPE_NEEDLE) needles.push_back(reinterpret_cast<const ELEMENT_NEEDLE*>(e));
    }
    ASSERT_TRUE(card);
    texture = built_bitmap(card->header.bitmap_id);
    mask = built_bitmap(card->header.bitmap_id + 1);
  }
  // What the mask does at a face pixel: 0 where the card shows through,
  // the inner face's own colour where it covers it.
  uint32_t mask_at(SPOT p) const {
    int x = p.x - card->header.position.x, y = p.y - card->header.position.y;
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return 0xFFFFFFFF;
    return pixel_at(mask, x, y);
  }
  const ELEMENT_SPRITE* card = nullptr;
  std::vector<const ELEMENT_NEEDLE*> needles;
  MODULE_BITMAP texture, mask;
};

// The card's numerals and ticks, at any course, stand where the mask lets
// the card show: none of their ink, nor the pixel beyond it, lies under
// the inner face's rim.
TEST_P(VOR_TEST, CardInkClearsTheInnerFacesRim) {
  int ink = 0, under = 0;
  for (double course : {0.0, 17.0, 45.0, 90.0, 133.0, 180.0, 222.0, 270.0, 311.0})
    for (int y = 0; y < texture.height; ++y)
      for (int x = 0; x < texture.width; ++x) {
        if (luminance(pixel_at(texture, x, y)) < 120) continue;
        ++ink;
        SPOT p = card_on_face(*card, texture, x, y, course);
        double dx = p.x + 0.5 - card->header.offset.x, dy = p.y + 0.5 - card->header.offset.y, r = std::hypot(dx, dy);
        SPOT inward = {static_cast<int>(std::floor(p.x + 0.5 - dx / r)), static_cast<int>(std::floor(p.y + 0.5 - dy / r))};
        if (mask_at(p) != 0 || mask_at(inward) != 0) {
          if (under++ < 3) ADD_FAILURE() << "card pixel (" << x << ", " << y << ") under the rim at face (" << p.x
                                         << ", " << p.y << "), course " << course;
        }
      }
  EXPECT_GT(ink, 5000);
  EXPECT_EQ(under, 0);
}

// Every needle, at both ends of its table, lies wholly over the inner face,
// which the mask covers: none swings out over the card's ring.
TEST_P(VOR_TEST, NeedlesAtFullScaleStayOnTheInnerFace) {
  ASSERT_FALSE(needles.empty());
  for (const ELEMENT_NEEDLE* needle : needles) {
    MODULE_BITMAP bar = built_bitmap(needle->header.bitmap_id);
    for (uint32_t end : {0u, needle->calibration_points - 1}) {
      const PIXPOINT& point = needle->calibration[end].point;
      double a = std::atan2(point.y - needle->header.position.y, point.x - needle->header.position.x);
      double c = std::cos(a), s = std::sin(a);
      int ink = 0, off = 0;
      for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < bar.width; ++x) {
          if (pixel_at(bar, x, y) == 0) continue;
          ++ink;
          double bx = x + 0.5 - needle->header.offset.x, by = y + 0.5 - needle->header.offset.y;
          SPOT p = {static_cast<int>(std::floor(needle->header.position.x + c * bx - s * by)),
                    static_cast<int>(std::floor(needle->header.position.y + s * bx + c * by))};
          off += mask_at(p) == 0;
        }
      EXPECT_GT(ink, 300);
      EXPECT_EQ(off, 0) << "needle " << needle->header.bitmap_id << " at value " << needle->calibration[end].value
                        << ": pixels over the card's ring";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Gauges, VOR_TEST, ::testing::Values("vor1", "vor2"),
                         [](const auto& info) { return std::string(info.param); });

// The map's screen is cut in the bezel exactly where the drawing surface
// lies: the face is the screen's black over the whole surface, and framed
// all round, one pixel outside it, by an edge darker than the bezel beyond.
TEST(FlightMap, ScreenEdgeLiesOnTheDrawingSurface) {
  MODULE_BITMAP face = built_bitmap(BMP_MAP_FACE), surface = built_bitmap(BMP_MAP_SURFACE);
  const ELEMENT_HEADER* screen = gauge_elements("FlightMap")[1];
  ASSERT_EQ(screen->bitmap_id, BMP_MAP_SURFACE);
  const int x0 = screen->position.x, y0 = screen->position.y, x1 = x0 + surface.width, y1 = y0 + surface.height;
  const uint32_t black = pixel_at(face, x0, y0);
  EXPECT_TRUE(dial_background(black));
  int inside = 0, edge = 0, beyond = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) inside += pixel_at(face, x, y) != black;
  auto ring = [&](int grow, auto&& visit) {
    for (int x = x0 - grow; x < x1 + grow; ++x) visit(x, y0 - grow), visit(x, y1 - 1 + grow);
    for (int y = y0 - grow + 1; y < y1 + grow - 1; ++y) visit(x0 - grow, y), visit(x1 - 1 + grow, y);
  };
  ring(1, [&](int x, int y) {
    uint32_t p = pixel_at(face, x, y);
    edge += p == black || luminance(p) > 12;
  });
  ring(3, [&](int x, int y) { beyond += luminance(pixel_at(face, x, y)) <= 12; });
  EXPECT_EQ(inside, 0) << "face pixels under the surface that are not the screen's black";
  EXPECT_EQ(edge, 0) << "pixels of the ring just outside the surface that are not its dark edge";
  EXPECT_EQ(beyond, 0) << "pixels of the bezel's recess as dark as the edge";
}

// Pictures shown twice come from one drawing.
TEST(SharedPictures, MatchToThePixel) {
  EXPECT_EQ(built_bitmap(BMP_VOR1_NEEDLE).pixels, built_bitmap(BMP_VOR2_NEEDLE).pixels);
  EXPECT_EQ(built_bitmap(BMP_VOR1_CARD).pixels, built_bitmap(BMP_VOR2_CARD).pixels);

  // vor2's static triangle is the face's own, clear round it.
  MODULE_BITMAP lubber = built_bitmap(BMP_VOR2_LUBBER), face = built_bitmap(BMP_VOR2_FACE);
  const ELEMENT_HEADER* triangle = gauge_elements("vor2").back();
  ASSERT_EQ(triangle->bitmap_id, BMP_VOR2_LUBBER);
  int drawn = 0;
  for (int y = 0; y < lubber.height; ++y)
    for (int x = 0; x < lubber.width; ++x)
      if (uint32_t p = pixel_at(lubber, x, y)) {
        ++drawn;
        EXPECT_EQ(p, pixel_at(face, triangle->position.x + x, triangle->position.y + y)) << x << ", " << y;
      }
  EXPECT_GT(drawn, 60);
  EXPECT_EQ(pixel_at(lubber, 0, 0), 0u);
}

// Icon frames are cut from their face: round the edge of every frame the
// face's pixels repeat.
TEST(SharedPictures, IconFramesFitTheirFaces) {
  for (const std::string& gauge : gauge_names()) {
    FACE_VIEW view(gauge);
    for (const ELEMENT_HEADER* e : gauge_elements(gauge)) {
      if (e->kind != ELEMENT_TYPE_ICON) continue;
      const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e);
      for (uint32_t frame = 0; frame < icon->frames; ++frame) {
        MODULE_BITMAP picture = built_bitmap(e->bitmap_id + static_cast<int32_t>(frame));
        int differing = 0;
        for (int y = 0; y < picture.height; ++y)
          for (int x = 0; x < picture.width; ++x)
            if ((x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1) &&
                pixel_at(picture, x, y) != view.face_pixel({e->position.x + x, e->position.y + y}))
              ++differing;
        EXPECT_EQ(differing, 0) << gauge << " frame " << e->bitmap_id + static_cast<int32_t>(frame);
      }
    }
  }
  // The turn coordinator's empty flag window is exactly the face there.
  MODULE_BITMAP empty = built_bitmap(BMP_TURN_FLAG_OFF), face = built_bitmap(BMP_TURN_FACE);
  const ELEMENT_HEADER* flag = gauge_elements("turn")[1];
  for (int y = 0; y < empty.height; ++y)
    for (int x = 0; x < empty.width; ++x)
      EXPECT_EQ(pixel_at(empty, x, y), pixel_at(face, flag->position.x + x, flag->position.y + y)) << x << ", " << y;
}

// The selector handle's tip, its red pixel farthest from the dial's
// centre, points at OFF, L, B and R in frames 0 to 3.
TEST(FuelSelector, HandlePointsAtEachTank) {
  const SPOT directions[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int frame = 0; frame < 4; ++frame) {
    MODULE_BITMAP dial = built_bitmap(BMP_FUEL_SELECTOR_OFF + frame);
    const double cx = dial.width / 2.0, cy = 26.0;
    double tip_x = 0, tip_y = 0, farthest = 0;
    for (int y = 0; y < dial.height; ++y)
      for (int x = 0; x < dial.width; ++x) {
        uint32_t p = pixel_at(dial, x, y);
        bool handle = (p >> 16 & 0xFF) > 120 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (handle && std::hypot(dx, dy) > farthest) farthest = std::hypot(dx, dy), tip_x = dx, tip_y = dy;
      }
    ASSERT_GT(farthest, 8) << "no handle in frame " << frame;
    EXPECT_GT(tip_x * directions[frame].x + tip_y * directions[frame].y, 0.9 * farthest) << "frame " << frame;
  }
}

// The number and the unit legend are shown on the window's black.
TEST(Temperature, WindowLiesUnderTheNumberAndTheUnit) {
  std::vector<const ELEMENT_HEADER*> elements = gauge_elements("Temperature");
  const auto* number = reinterpret_cast<const ELEMENT_STRING*>(elements[1]);
  const ELEMENT_HEADER* unit = elements[2];
  MODULE_BITMAP plate = built_bitmap(BMP_OAT_PLATE);
  int bright = 0;
  for (int y = number->header.position.y; y < number->header.position.y + number->box_height; ++y)
    for (int x = number->header.position.x; x < number->header.position.x + number->box_width; ++x)
      bright += luminance(pixel_at(plate, x, y)) > 40;
  for (int y = unit->position.y; y < unit->position.y + 25; ++y)
    for (int x = unit->position.x; x < unit->position.x + 25; ++x) bright += luminance(pixel_at(plate, x, y)) > 40;
  EXPECT_EQ(bright, 0);
  for (int32_t id : {BMP_OAT_FAHRENHEIT, BMP_OAT_CELSIUS}) {
    MODULE_BITMAP legend = built_bitmap(id);
    int red = 0;
    for (uint32_t p : legend.pixels) red += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 80;
    EXPECT_GT(red, 30) << id;
  }
  EXPECT_NE(built_bitmap(BMP_OAT_FAHRENHEIT).pixels, built_bitmap(BMP_OAT_CELSIUS).pixels);
}

struct POINTER_CASE {
  int32_t id;
  std::vector<SPOT> ink, clear;
};

void PrintTo(const POINTER_CASE& c, std::ostream* out) { *out << "pointer " << c.id; }

// White triangles: right (trim), down (top), left (middle), up (bottom).
// The top one stands at its bitmap's left, so that at full right aileron
// it stays on the panel.
const POINTER_CASE POINTERS[] = {
    {BMP_CONTROLS_TRIM, {{0, 3}, {0, 6}, {2, 4}, {2, 5}, {4, 4}}, {{0, 0}, {0, 9}, {5, 0}, {5, 9}, {3, 1}}},
    {BMP_CONTROLS_TOP, {{1, 0}, {4, 0}, {2, 2}, {3, 3}}, {{7, 0}, {9, 0}, {0, 5}, {6, 5}, {9, 5}}},
    {BMP_CONTROLS_MIDDLE, {{5, 3}, {5, 6}, {3, 4}, {1, 4}}, {{0, 0}, {0, 9}, {5, 0}, {5, 9}, {2, 8}}},
    {BMP_CONTROLS_BOTTOM, {{3, 5}, {6, 5}, {4, 2}, {5, 2}}, {{0, 0}, {9, 0}, {0, 5}, {9, 5}, {1, 5}}},
};

class POINTER_TEST : public ::testing::TestWithParam<POINTER_CASE> {};

TEST_P(POINTER_TEST, IsAWhiteTriangleFacingItsScale) {
  MODULE_BITMAP pointer = built_bitmap(GetParam().id);
  for (SPOT p : GetParam().ink) EXPECT_GE(luminance(pixel_at(pointer, p.x, p.y)), 200) << p.x << ", " << p.y;
  for (SPOT p : GetParam().clear) EXPECT_EQ(pixel_at(pointer, p.x, p.y), 0u) << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(ControlSurfaces, POINTER_TEST, ::testing::ValuesIn(POINTERS),
                         [](const auto& info) { return std::to_string(info.param.id); });

bool white_along(const MODULE_BITMAP& panel, SPOT from, SPOT step, int count) {
  for (int i = 0; i < count; ++i)
    if (luminance(pixel_at(panel, from.x + i * step.x, from.y + i * step.y)) >= 200) return true;
  return false;
}

// At rest each pointer points along a line that meets its scale's middle
// mark; the trim scale has nine marks, every 5 degrees from 20 nose down
// to 20 nose up, where its slider puts the pointer's tip.
TEST(ControlSurfaces, PointersAtRestPointAtTheMiddleMarks) {
  MODULE_BITMAP panel = built_bitmap(BMP_CONTROLS_PANEL);
  EXPECT_TRUE(white_along(panel, {26, 48}, {1, 0}, 16)) << "trim";
  EXPECT_TRUE(white_along(panel, {98, 12}, {0, 1}, 4)) << "top";
  EXPECT_TRUE(white_along(panel, {97, 50}, {-1, 0}, 12)) << "middle";
  EXPECT_TRUE(white_along(panel, {98, 82}, {0, -1}, 4)) << "bottom";
  int marks = 0;
  for (int y = 2; y < panel.height - 2; ++y)
    marks += white_along(panel, {27, y}, {1, 0}, 6) && !white_along(panel, {27, y - 1}, {1, 0}, 6);
  EXPECT_EQ(marks, 9) << "trim marks";
  const auto* trim = reinterpret_cast<const ELEMENT_SLIDER*>(gauge_elements("Control_Surfaces")[1]);
  ASSERT_EQ(trim->header.bitmap_id, BMP_CONTROLS_TRIM);
  for (int degrees = -20; degrees <= 20; degrees += 5) {
    int y = static_cast<int>(std::floor(49 + degrees * 3.14159265358979 / 180 * trim->scale_y));
    EXPECT_TRUE(white_along(panel, {27, y}, {1, 0}, 6)) << "trim mark at " << degrees << " degrees, row " << y;
  }
}

struct DEFLECTION_CASE {
  int32_t id;
  int box;       // the pointer's own scale: its mouse area parent, after the whole gauge's
  SPOT towards;  // the way the pointer points at its marks
};

void PrintTo(const DEFLECTION_CASE& c, std::ostream* out) { *out << "pointer " << c.id; }

// The scales run to 20 degrees either way. There each pointer, placed as
// the host places it (its slider's scale times the radians, to the whole
// pixel), lies whole on the panel and inside its own scale, and its tip
// points at the scale's end mark.
const DEFLECTION_CASE DEFLECTIONS[] = {
    {BMP_CONTROLS_TRIM, 0, {1, 0}},
    {BMP_CONTROLS_TOP, 1, {0, 1}},
    {BMP_CONTROLS_MIDDLE, 2, {-1, 0}},
    {BMP_CONTROLS_BOTTOM, 3, {0, -1}},
};

class DEFLECTION_TEST : public ::testing::TestWithParam<DEFLECTION_CASE> {};

TEST_P(DEFLECTION_TEST, PointerStaysOnItsScaleAtFullDeflection) {
  const DEFLECTION_CASE& c = GetParam();
  MODULE_BITMAP panel = built_bitmap(BMP_CONTROLS_PANEL), pointer = built_bitmap(c.id);
  const ELEMENT_SLIDER* slider = nullptr;
  for (const ELEMENT_HEADER* e : gauge_elements("Control_Surfaces"))
    if (e->bitmap_id == c.id) slider = reinterpret_cast<const ELEMENT_SLIDER*>(e);
  ASSERT_TRUE(slider);
  const MOUSERECT* rect = tiveron_module().find_gauge("Control_Surfaces")->mouse_rects;
  std::vector<MOUSERECT> parents;
  for (; rect->type != MOUSE_RECT_EOL; ++rect)
    if (rect->type == MOUSE_RECT_PARENT) parents.push_back(*rect);
  ASSERT_EQ(parents.size(), 5u);
  const MOUSERECT& box = parents[c.box + 1];
  for (double degrees : {-20.0, 20.0}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    double radians = degrees * 3.14159265358979 / 180;
    int x0 = slider->header.position.x + static_cast<int>(std::lround(radians * slider->scale_x));
    int y0 = slider->header.position.y + static_cast<int>(std::lround(radians * slider->scale_y));
    int ink = 0, outside = 0;
    SPOT tip = {0, 0};
    double reach = -1e9;
    for (int y = 0; y < pointer.height; ++y)
      for (int x = 0; x < pointer.width; ++x) {
        if (pixel_at(pointer, x, y) == 0) continue;
        ++ink;
        int px = x0 + x, py = y0 + y;
        outside += px < box.x || py < box.y || px >= box.x + box.width || py >= box.y + box.height ||
                   px < 0 || py < 0 || px >= panel.width || py >= panel.height;
        double along = px * c.towards.x + py * c.towards.y;
        if (along > reach) reach = along, tip = {px, py};
      }
    ASSERT_GT(ink, 10);
    EXPECT_EQ(outside, 0) << "pointer pixels off the panel or off its scale, placed at (" << x0 << ", " << y0 << ")";
    // The tip's column or row, out from the tip: the end mark.
    bool marked = false;
    for (int across = -1; across <= 1; ++across)
      marked = marked || white_along(panel, {tip.x + c.towards.x + across * c.towards.y,
                                             tip.y + c.towards.y + across * c.towards.x},
                                     c.towards, 5);
    EXPECT_TRUE(marked) << "no mark beyond the tip at (" << tip.x << ", " << tip.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(ControlSurfaces, DEFLECTION_TEST, ::testing::ValuesIn(DEFLECTIONS),
                         [](const auto& info) { return std::to_string(info.param.id); });

}  // namespace
