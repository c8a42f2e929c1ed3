// The drawing rules on a small gauge with bitmaps made here, so each probe
// knows exactly which source pixel must show: masks, sprite turns, moving
// strips, needles, icons, sliders, see-through black, strings and night
// lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "host/core/element_values.h"
#include "host/render/gauge_painter.h"
#include "host/render/panel_renderer.h"

namespace {

constexpr uint32_t GREY = 0x808080, RED = 0xFF0000, GREEN = 0x00FF00, WHITE = 0xFFFFFF,
                   BLUE = 0x0000FF, YELLOW = 0xFFFF00, MAGENTA = 0xFF00FF;

MODULE_BITMAP solid(int w, int h, uint32_t colour) {
  return {w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour)};
}

// Gives each strip column a colour of its own, so a probe tells which source column it hit: column
// 0 is 0x070064 and column 10 is 0x570064.
uint32_t strip_colour(int column) { return 0x010000u * static_cast<uint32_t>(column * 8 + 7) | 0x64; }

std::map<int32_t, MODULE_BITMAP> make_bitmaps() {
  std::map<int32_t, MODULE_BITMAP> b;
  b[1] = solid(100, 100, GREY);
  b[1].pixels[0] = 0;  // see-through with image flag 0x1
  // Texture: red left half, green right half, a black block inside.
  b[10] = solid(20, 20, RED);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) b[10].pixels[y * 20 + x] = GREEN;
  for (int y = 12; y < 15; ++y)
    for (int x = 11; x < 14; ++x) b[10].pixels[y * 20 + x] = 0;
  // Its mask: a black window with a white covering column at the right.
  b[11] = solid(10, 10, 0);
  for (int y = 0; y < 10; ++y) b[11].pixels[y * 10 + 9] = WHITE;
  // The strip is 30 columns wide and its black mask, bitmap 21, only 10, which leaves 30 - 10 = 20
  // columns of travel.
  b[20] = solid(30, 5, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 30; ++x) b[20].pixels[y * 30 + x] = strip_colour(x);
  b[21] = solid(10, 5, 0);
  b[30] = solid(20, 3, WHITE);
  b[40] = solid(5, 5, BLUE);
  b[41] = solid(5, 5, YELLOW);
  b[50] = solid(4, 4, MAGENTA);
  return b;
}

double GAUGE_CALL eights_cb(ELEMENT_STRING* string) {
  std::strcpy(string->text, "888");
  return 888;
}

// The records point at one another in a ring: gauge to root, root to children, and each header
// back to the gauge. Some addresses are therefore taken before the definitions, which needs these
// declarations.
extern GAUGEHDR rules_gauge;
extern ELEMENT_SPRITE rules_sprite;
extern ELEMENT_MOVING_IMAGE rules_strip;
extern ELEMENT_NEEDLE rules_needle;
extern ELEMENT_ICON rules_icon;
extern ELEMENT_SLIDER rules_slider;
extern ELEMENT_STRING rules_string;

// The null ends the list. Each child has its own patch of the 100 by 100 face, so no probe depends
// on the order the children are drawn in.
ELEMENT_HEADER* const face_next[] = {&rules_sprite.header, &rules_strip.header, &rules_needle.header,
                                     &rules_icon.header,   &rules_slider.header, &rules_string.header,
                                     nullptr};
ELEMENT_STATIC_IMAGE rules_face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1,
                                              .gauge = &rules_gauge, .next = face_next, .image_flags = 0x1}};
// position is the corner of the mask, offset the picture point where the texture's centre shows.
// With all three values at 0 and scales of 1, picture (x, y) shows texture (x - 35, y - 35).
ELEMENT_SPRITE rules_sprite = {
    .header = {.kind = ELEMENT_TYPE_SPRITE, .bitmap_id = 10, .position = {40, 40}, .offset = {45, 45},
               .gauge = &rules_gauge, .image_flags = 0x81},
    .source_x = {.token = 11}, .scale_x = 1, .source_y = {.token = 12}, .scale_y = 1,
    .source_rotation = {.token = 1}, .scale_rotation = 1, .texture_scale_x = 1, .texture_scale_y = 1};
ELEMENT_MOVING_IMAGE rules_strip = {
    .header = {.kind = ELEMENT_TYPE_MOVING_IMAGE, .bitmap_id = 20, .position = {10, 80},
               .gauge = &rules_gauge, .image_flags = 0x3},
    .source_x = {.token = 2}, .min_x = 0, .max_x = 100, .min_y = 0, .max_y = 0};
// The offset (0, 1) is the pivot in the bitmap, the left end of the 20 by 3 needle's middle row,
// and it sits at position (20, 20).
ELEMENT_NEEDLE rules_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 30, .position = {20, 20}, .offset = {0, 1},
               .gauge = &rules_gauge, .image_flags = 0x3},
    .source = {.token = 3}};
ELEMENT_ICON rules_icon = {.header = {.kind = ELEMENT_TYPE_ICON, .bitmap_id = 40, .position = {80, 10},
                                      .gauge = &rules_gauge, .image_flags = 0x3},
                           .source = {.token = 4}, .frames = 2};
ELEMENT_SLIDER rules_slider = {
    .header = {.kind = ELEMENT_TYPE_SLIDER, .bitmap_id = 50, .position = {70, 30}, .gauge = &rules_gauge,
               .image_flags = 0x3},
    .source_x = {.token = 5}, .scale_x = 10, .source_y = {.token = 0}, .scale_y = 0};
// A string has no bitmap, hence the id of -1. Its colours are COLORREF values with red in the low
// byte, so 0x0000FF is red and 0xFF0000 is blue.
ELEMENT_STRING rules_string = {
    .header = {.kind = ELEMENT_TYPE_STRING, .bitmap_id = -1, .position = {55, 60}, .gauge = &rules_gauge,
               .image_flags = 0x7},
    .box_width = 40, .box_height = 14, .foreground = 0x0000FF, .background = 0xFF0000,
    .font_face = "Courier New", .font_weight = 400, .charset = 1, .draw_text_flags = 0x25,
    .characters = 3, .callback = eights_cb};
ELEMENT_HEADER* rules_root = &rules_face.header;
GAUGEHDR rules_gauge = {.version = 800, .name = "Rules", .elements = &rules_root};

class RENDER_RULES : public ::testing::Test {
 protected:
  // The order matters: the bitmaps must be there before the library's lookup is asked for one, and
  // the library before the gauge, whose creation takes the size lookup from it.
  void SetUp() override {
    bitmaps_ = make_bitmaps();
    library = std::make_unique<BITMAP_LIBRARY>(
        [this](int32_t id) -> std::optional<MODULE_BITMAP> {
          auto found = bitmaps_.find(id);
          if (found == bitmaps_.end()) return std::nullopt;
          return found->second;
        },
        "rules");
    gauge = gauge_instance_create(&rules_gauge, {.width = 100}, library->size_lookup());
    gauge_instance_bind(*gauge);
  }
  void TearDown() override {
    gauge_instance_unbind(*gauge);
    if (picture) cairo_surface_destroy(picture);
  }

  // One frame at 1:1, drawn onto a clear picture.
  void draw(double night = 0) {
    // Values go from the tokens into the elements before painting, so a set() shows only after the
    // next draw(). A new image surface starts fully transparent, so an unpainted pixel keeps an
    // alpha of 0.
    element_values_update(*gauge, tokens, {});
    if (picture) cairo_surface_destroy(picture);
    picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(picture);
    gauge_paint(cr, *gauge, {*library, fonts, panel_light_at(night)});
    cairo_destroy(cr);
  }
  uint32_t at(int x, int y) { return picture_pixel(picture, x, y); }
  void set(uint32_t token, double value) { token_store_set(tokens, token, value); }

  // Declared before the library, whose lookup reads it through this, so that it is destroyed after
  // it.
  std::map<int32_t, MODULE_BITMAP> bitmaps_;
  std::unique_ptr<BITMAP_LIBRARY> library;
  FONT_LIBRARY fonts;
  std::unique_ptr<GAUGE_INSTANCE> gauge;
  TOKEN_STORE tokens;
  cairo_surface_t* picture = nullptr;
};

TEST_F(RENDER_RULES, PureBlackIsSeeThroughWithFlag1) {
  draw();
  EXPECT_EQ(picture_alpha(picture, 0, 0), 0u);
  EXPECT_EQ(at(1, 0), GREY);
}

// The texture point (the texture centre, (10, 10)) shows at the sprite's
// texture-centre point (45, 45) of the background.
TEST_F(RENDER_RULES, SpriteSeenThroughItsMask) {
  // Taking 35 from each probe gives the texture pixel: (42, 44) is (7, 9) in the red half, (47,
  // 44) is (12, 9) in the green. Column 49 is the mask's last, and 38 lies left of its first, 40.
  draw();
  EXPECT_EQ(at(42, 44), RED);
  EXPECT_EQ(at(47, 44), GREEN);
  EXPECT_EQ(at(47, 48), GREY) << "black in the texture lets the face through";
  EXPECT_EQ(at(49, 44), WHITE) << "the mask's other colours cover the texture";
  EXPECT_EQ(at(38, 44), GREY) << "nothing outside the mask";
}

TEST_F(RENDER_RULES, SpriteTurnsCounterclockwiseForPositiveRotation) {
  set(1, 90);
  draw();
  EXPECT_EQ(at(45, 42), GREEN) << "the right half turned to the top";
  EXPECT_EQ(at(45, 47), RED);
}

// x and y move the texture point: 3 texture pixels right shows the
// texture's (13, 10) at the centre.
TEST_F(RENDER_RULES, SpriteValuesShiftTheTexturePoint) {
  set(11, -3);
  // The texture point is now 10 - 3 = 7, so picture column 47 shows texture column 9, still red;
  // unshifted it would show column 12, which is green.
  draw();
  EXPECT_EQ(at(45, 44), RED);
  EXPECT_EQ(at(47, 44), RED);
  set(11, 3);
  draw();
  EXPECT_EQ(at(42, 44), GREEN);
}

// The fraction of the way from min_x to max_x, times the 20 columns of travel, gives the first
// column shown: 50 gives 10. A value past the range stops at the end, so 150 shows what 100 does.
TEST_F(RENDER_RULES, MovingStripIsOffsetByItsFractionOfTheTravel) {
  struct CASE {
    double value;
    int first_column;
  } cases[] = {{0, 0}, {50, 10}, {100, 20}, {150, 20}};
  for (const CASE& c : cases) {
    set(2, c.value);
    draw();
    for (int k : {0, 4, 9}) EXPECT_EQ(at(10 + k, 82), strip_colour(c.first_column + k)) << c.value;
  }
}

TEST_F(RENDER_RULES, NeedlePointsRightAtNinetyDegreesAndTurnsClockwise) {
  struct CASE {
    double degrees;
    int x, y;
  } cases[] = {{90, 35, 20}, {180, 20, 35}, {270, 5, 20}, {0, 20, 5}};
  for (const CASE& c : cases) {
    set(3, c.degrees);
    draw();
    EXPECT_EQ(at(c.x, c.y), WHITE) << c.degrees;
  }
}

// The value is cut to a whole frame, so 1.7 shows frame 1, where rounding would give 2. With two
// frames, 2 is past the last and the face shows.
TEST_F(RENDER_RULES, IconShowsItsFrameOrNothing) {
  set(4, 1.7);
  draw();
  EXPECT_EQ(at(82, 12), YELLOW);
  set(4, 2);
  draw();
  EXPECT_EQ(at(82, 12), GREY);
}

TEST_F(RENDER_RULES, SliderShiftsByValueTimesScale) {
  set(5, 1);
  draw();
  EXPECT_EQ(at(81, 31), MAGENTA);
  EXPECT_EQ(at(71, 31), GREY);
}

TEST_F(RENDER_RULES, StringFillsItsBoxAndDrawsItsText) {
  draw();
  EXPECT_EQ(at(56, 61), BLUE) << "background colour, COLORREF 0xFF0000";
  // Antialiased glyphs: count the pixels mostly red, and where they lie.
  int red = 0, left = 95, right = 55;
  for (int y = 60; y < 74; ++y)
    for (int x = 55; x < 95; ++x)
      if ((at(x, y) >> 16) > 0xC0) {
        ++red;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // This has to hold for the next check to mean anything: with no red pixel, left and right keep
  // 95 and 55, whose midpoint is also 75.
  EXPECT_GT(red, 10) << "the text in COLORREF 0x0000FF";
  EXPECT_NEAR((left + right) / 2.0, 55 + 20, 2) << "centred in its box";
  EXPECT_NE(fonts.face_file("Courier New", 400).find("LiberationMono"), std::string::npos)
      << fonts.face_file("Courier New", 400);
}

// With flag 0x1 a pure black box is see-through, as black is in a bitmap:
// the face shows round the text. Any other colour, or no flag, fills it.
TEST_F(RENDER_RULES, StringBoxOfPureBlackShowsTheFaceWithFlag1) {
  struct CASE {
    uint32_t background, flags, shows;
  } cases[] = {{0x000000, 0x7, GREY}, {0x000000, 0x6, 0x000000}, {0x010000, 0x7, 0x000001}, {0xFF0000, 0x7, BLUE}};
  // The record is shared by the fixture's other tests and draw() picks up its changes, so the
  // cases edit it in place and the original is put back at the end. An ASSERT in the loop would
  // return early and skip that.
  const ELEMENT_STRING original = rules_string;
  for (const CASE& c : cases) {
    rules_string.background = c.background;
    rules_string.header.image_flags = c.flags;
    draw();
    EXPECT_EQ(at(56, 61), c.shows) << std::hex << "background " << c.background << ", flags " << c.flags;
  }
  rules_string = original;
}

// At night every element shows its day colour under the panel's light,
// whatever its kind, but the string, which is lit (flag 0x4).
TEST_F(RENDER_RULES, NightLightsEveryElementButTheLitOnes) {
  set(3, 90);
  set(4, 1);
  set(5, 1);
  // The expected colours go through panel_light_apply as well, so this shows that each kind of
  // element gets the light; the light's own values are tested further down. Token 2 is left unset,
  // which puts strip column 0 at the window's left.
  struct SPOT {
    int x, y;
    uint32_t day;
    const char* what;
  } spots[] = {{1, 0, GREY, "face"},    {42, 44, RED, "sprite"},   {49, 44, WHITE, "mask"},
               {10, 82, strip_colour(0), "strip"}, {35, 20, WHITE, "needle"}, {82, 12, YELLOW, "icon"},
               {81, 31, MAGENTA, "slider"}};
  for (double night : {0.25, 0.5, 1.0}) {
    draw(night);
    for (const SPOT& s : spots)
      EXPECT_EQ(at(s.x, s.y), panel_light_apply(panel_light_at(night), s.day)) << s.what << " at night " << night;
    EXPECT_EQ(at(56, 61), BLUE) << "the string is lit (flag 0x4), at night " << night;
  }
}

double channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// By day colours stay as they are; the deeper the night, the dimmer and
// warmer a face, down to the lamps' own level and tint.
TEST(PanelLighting, DimsAndWarmsAsTheNightDeepens) {
  EXPECT_EQ(panel_light_apply(panel_light_at(0), GREY), GREY);
  uint32_t last = GREY;
  for (double night : {0.25, 0.5, 0.75, 1.0}) {
    SCOPED_TRACE(night);
    uint32_t lit = panel_light_apply(panel_light_at(night), GREY);
    // Red and green may stay level between two steps, but blue, the channel the warm light dims
    // most, has to fall each time.
    for (int shift : {16, 8, 0}) EXPECT_LE(channel(lit, shift), channel(last, shift));
    EXPECT_LT(channel(lit, 0), channel(last, 0));
    EXPECT_GT(channel(lit, 16), channel(lit, 8)) << "warmer than grey";
    EXPECT_GT(channel(lit, 8), channel(lit, 0));
    last = lit;
  }
  PANEL_LIGHT dark = panel_light_at(1);
  EXPECT_DOUBLE_EQ(dark.r, PANEL_LAMP_LEVEL * channel(PANEL_LAMP_TINT, 16) / 255);
  EXPECT_DOUBLE_EQ(dark.g, PANEL_LAMP_LEVEL * channel(PANEL_LAMP_TINT, 8) / 255);
  EXPECT_DOUBLE_EQ(dark.b, PANEL_LAMP_LEVEL * channel(PANEL_LAMP_TINT, 0) / 255);
  EXPECT_GE(channel(panel_light_apply(dark, WHITE), 0), 100) << "a white mark still reads at full night";
  // A night outside 0 to 1 is held to the nearer end, and one that is not a number counts as day.
  EXPECT_EQ(panel_light_at(7), dark);
  EXPECT_EQ(panel_light_at(-1), PANEL_LIGHT{});
  EXPECT_EQ(panel_light_at(std::nan("")), PANEL_LIGHT{});
  EXPECT_EQ(panel_light_apply(dark, 0xFF123456), panel_light_apply(dark, 0x123456)) << "the top byte is no colour";
}

}  // namespace
