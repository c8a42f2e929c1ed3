// The value stage on a small gauge made here: what failures hide, zero and
// freeze, and the rules for icon frames, moving images and token types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "host/core/element_values.h"
#include "model/numeric.h"

namespace {

// Global, so the count carries over from earlier updates; a test that checks it sets it to 0
// first.
int needle_calls = 0;
double GAUGE_CALL half_cb(ELEMENT_NEEDLE* needle) {
  ++needle_calls;
  return module_var_number(needle->source) / 2;
}

int string_calls = 0;
// The size passed to snprintf leaves room for the three characters and the terminator, so a longer
// number is cut rather than written past them. A value of 42 gives " 42".
double GAUGE_CALL digits_cb(ELEMENT_STRING* string) {
  ++string_calls;
  double v = module_var_number(string->source[0]);
  std::snprintf(string->text, string->characters + 1, "%3d", static_cast<int>(truncate_to_i32(v)));
  return v;
}

// The records point at one another: the child lists need the elements' addresses and each header
// needs the gauge's, so these are declared before any is defined.
extern GAUGEHDR small_gauge;
extern ELEMENT_NEEDLE small_needle;
extern ELEMENT_ICON small_icon;
extern ELEMENT_STRING small_string;

// face (key 5 no-draw) -> needle (key 6 none, key 8 freeze), icon
//                         needle -> string (key 7 zero)
const FAILURE_RECORD face_failures[] = {{5, FAIL_ACTION_NO_DRAW, nullptr}, {}};
// An empty record ends each failure list, as a null pointer ends each child list.
const FAILURE_RECORD needle_failures[] = {{6, FAIL_ACTION_NONE, nullptr}, {8, FAIL_ACTION_FREEZE, nullptr}, {}};
const FAILURE_RECORD string_failures[] = {{7, FAIL_ACTION_ZERO, nullptr}, {}};

ELEMENT_HEADER* const face_next[] = {&small_needle.header, &small_icon.header, nullptr};
ELEMENT_HEADER* const needle_next[] = {&small_string.header, nullptr};

ELEMENT_STATIC_IMAGE small_face = {
    .header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1, .gauge = &small_gauge,
               .next = face_next, .failures = face_failures}};
// Seen from the needle's pivot at (50, 50), value 0 points straight up and 100 points right, so
// the angle runs from 0 to 90 degrees. The values looked up here are those half_cb has already
// halved.
const NONLINEARITY small_table[] = {{{50, 0}, 0, 0}, {{100, 50}, 100, 0}};  // up, right
ELEMENT_NEEDLE small_needle = {
    .header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 2, .position = {50, 50}, .gauge = &small_gauge,
               .next = needle_next, .failures = needle_failures},
    .source = {.token = 1}, .calibration = small_table, .calibration_points = 2, .callback = half_cb};
ELEMENT_ICON small_icon = {
    .header = {.kind = ELEMENT_TYPE_ICON, .bitmap_id = 3, .gauge = &small_gauge},
    .source = {.token = 2}, .frames = 3};
ELEMENT_STRING small_string = {
    .header = {.kind = ELEMENT_TYPE_STRING, .bitmap_id = -1, .gauge = &small_gauge,
               .failures = string_failures},
    .source = {{.token = 3}, {}, {}}, .box_width = 30, .box_height = 10, .characters = 3,
    .callback = digits_cb};
ELEMENT_HEADER* small_root = &small_face.header;
GAUGEHDR small_gauge = {.version = 800, .name = "Small", .elements = &small_root};

class SMALL_GAUGE : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every bitmap is reported as 100 by 100, so the gauge can be built without any picture being
    // loaded.
    gauge = gauge_instance_create(&small_gauge, {.width = 100}, [](int32_t) {
      return std::optional<BITMAP_SIZE>(BITMAP_SIZE{100, 100});
    });
    gauge_instance_bind(*gauge);
  }
  // Runs while the instance still exists; the gauge member is released only when the fixture is
  // destroyed, after TearDown.
  void TearDown() override { gauge_instance_unbind(*gauge); }
  void update() { element_values_update(*gauge, tokens, failed); }
  // States are numbered depth first, each element before its children: 0 the face, 1 the needle, 2
  // the string below it, 3 the icon.
  const ELEMENT_STATE& state(int i) const { return gauge->states.at(i); }

  std::unique_ptr<GAUGE_INSTANCE> gauge;
  TOKEN_STORE tokens;
  FAILURE_SET failed;
};

// Token 1 at 100 is halved to 50, midway through the table, hence 45 degrees; without the callback
// the needle would stand at 90.
TEST_F(SMALL_GAUGE, CallbackResultStandsInForTheValue) {
  token_store_set(tokens, 1, 100);
  update();
  EXPECT_DOUBLE_EQ(state(1).inputs[0], 50);
  EXPECT_DOUBLE_EQ(state(1).angle, 45);
}

// The needle's own list names key 6 with no action, yet it goes with its
// face, and the string below it too.
TEST_F(SMALL_GAUGE, NoDrawHidesEverythingBelow) {
  failed = {5, 6};
  update();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(state(i).visible) << i;
  failed.clear();
  update();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(state(i).visible) << i;
}

// The store still holds 42 during the failure. The text becomes "  0" because the callback formats
// a zeroed variable, not because the text is blanked. The counter is reset after the first update,
// so it counts the failed frame alone.
TEST_F(SMALL_GAUGE, ZeroRunsTheStringCallbackWithItsVariablesAtZero) {
  token_store_set(tokens, 3, 42);
  update();
  EXPECT_EQ(state(2).text, " 42");
  failed = {7};
  string_calls = 0;
  update();
  EXPECT_EQ(state(2).text, "  0");
  EXPECT_EQ(string_calls, 1);
}

// The failure is set before any update, so there is no earlier angle to hold. 200 is halved to
// 100, which is 90 degrees; the later 0 would swing the needle to 0 degrees if the freeze did not
// keep it.
TEST_F(SMALL_GAUGE, FreezeShowsTheCurrentValueOnTheFirstFrame) {
  failed = {8};
  token_store_set(tokens, 1, 200);
  update();
  EXPECT_DOUBLE_EQ(state(1).angle, 90);
  token_store_set(tokens, 1, 0);
  update();
  EXPECT_DOUBLE_EQ(state(1).angle, 90);
}

// A frame runs every callback; the failure only decides what shows.
TEST_F(SMALL_GAUGE, CallbacksRunWhateverTheFailure) {
  // No failure, the needle's own freeze, then the no-draw of the face above it.
  for (FAILURE_SET set : {FAILURE_SET{}, FAILURE_SET{8}, FAILURE_SET{5}}) {
    failed = set;
    needle_calls = 0;
    update();
    EXPECT_EQ(needle_calls, 1);
  }
}

TEST_F(SMALL_GAUGE, ReportsWhetherAnythingChanged) {
  EXPECT_TRUE(element_values_update(*gauge, tokens, failed));
  EXPECT_FALSE(element_values_update(*gauge, tokens, failed));
  token_store_set(tokens, 2, 1);
  EXPECT_TRUE(element_values_update(*gauge, tokens, failed));
  // The icon goes from frame 1 to no frame, which counts as a change. The update after it must
  // treat two NaNs as equal, since a plain comparison would report a change on every frame.
  token_store_set(tokens, 2, std::nan(""));
  EXPECT_TRUE(element_values_update(*gauge, tokens, failed));
  EXPECT_FALSE(element_values_update(*gauge, tokens, failed)) << "a NaN is no change from itself";
}

// Truncation is toward zero, so -0.5 still shows frame 0 while -1 shows nothing. With three frames
// the last index is 2, so 3 is already outside.
TEST(ICON_FRAME, TruncatesAndShowsNothingOutsideTheFrames) {
  struct CASE {
    double value;
    int32_t frame;
  } cases[] = {{0, 0}, {1.9, 1}, {2.99, 2}, {3, -1}, {-0.5, 0}, {-1, -1}, {std::nan(""), -1},
               {std::numeric_limits<double>::infinity(), -1}};
  for (const CASE& c : cases) EXPECT_EQ(icon_frame(c.value, 3), c.frame) << c.value;
  EXPECT_EQ(icon_frame(0, 0), -1);
}

// 90 of 360 is a quarter of the travel. An empty range (0 to 0), a reversed one (10 to 0) and a
// NaN each give 0.
TEST(MOVING_IMAGE, FractionOfTheTravelHeldToTheRange) {
  struct CASE {
    double value, min, max, fraction;
  } cases[] = {{90, 0, 360, 0.25}, {-10, 0, 360, 0}, {400, 0, 360, 1}, {1, 0, 0, 0},
               {5, 10, 0, 0},      {std::nan(""), 0, 1, 0}};
  for (const CASE& c : cases)
    EXPECT_DOUBLE_EQ(moving_image_fraction(c.value, c.min, c.max), c.fraction) << c.value;
}

// Token 43 is enumerated, so 2.9 is stored as the integer 2 with the sampled upper bytes zero;
// token 65 keeps the full 2.9. The fill sets the variable's type, and token 0 reads as 0.
TEST(TOKEN_STORE, EnumeratedTokensHoldAnIntegerInTheLowBytes) {
  TOKEN_STORE store;
  token_store_set(store, 43, 2.9);
  token_store_set(store, 65, 2.9);
  MODULE_VAR to_from = {.token = 43}, vertical = {.token = 65}, none = {.token = 0};
  token_store_fill(store, to_from);
  token_store_fill(store, vertical);
  token_store_fill(store, none);
  EXPECT_EQ(to_from.type, MODULE_VAR_ENUM);
  EXPECT_EQ(module_var_integer(to_from), 2);
  EXPECT_EQ(to_from.value.bytes[4] | to_from.value.bytes[7], 0);
  EXPECT_EQ(vertical.type, MODULE_VAR_NUMBER);
  EXPECT_DOUBLE_EQ(module_var_number(vertical), 2.9);
  EXPECT_DOUBLE_EQ(module_var_number(none), 0);
  token_store_set(store, 65, 4);
  // A second fill of the same variable moves its old value, 2.9, into previous before writing 4.
  // The bytes are copied out with memcpy because they are raw storage, not a double.
  token_store_fill(store, vertical);
  EXPECT_DOUBLE_EQ(module_var_number(vertical), 4);
  double previous;
  std::memcpy(&previous, vertical.previous.bytes, sizeof previous);
  EXPECT_DOUBLE_EQ(previous, 2.9);
}

// The ball's token is reported within the ends of its tube and the
// control surfaces within their stops, as the simulator reports them; the
// store keeps what was set, and other tokens are reported as they are.
TEST(TOKEN_STORE, TokensAreReportedWithinTheirRanges) {
  const double INF = std::numeric_limits<double>::infinity();
  // Twenty degrees in radians, about 0.349: an elevator at 0.3 passes unchanged and one at 0.6 is
  // held to the stop.
  const double STOP = 20 * std::numbers::pi / 180;
  struct CASE {
    uint32_t token;
    double set, reported;
  } cases[] = {{TOKEN_BALL, 50, 50},          {TOKEN_BALL, 127, 127},    {TOKEN_BALL, 300, 127},
               {TOKEN_BALL, -127.5, -127},    {TOKEN_BALL, -1e300, -127}, {TOKEN_BALL, INF, 127},
               {TOKEN_BALL, -INF, -127},      {TOKEN_ELEVATOR, 0.3, 0.3}, {TOKEN_ELEVATOR, 0.6, STOP},
               {TOKEN_ELEVATOR_TRIM, -1, -STOP}, {TOKEN_AILERON, STOP, STOP}, {TOKEN_RUDDER, -INF, -STOP},
               {TOKEN_TURN_RATE, 1200, 1200}, {TOKEN_VOR2_DEVIATION, -300, -300}};
  for (const CASE& c : cases) {
    TOKEN_STORE store;
    token_store_set(store, c.token, c.set);
    MODULE_VAR var = {.token = c.token};
    token_store_fill(store, var);
    EXPECT_DOUBLE_EQ(module_var_number(var), c.reported) << c.token << " set to " << c.set;
    EXPECT_DOUBLE_EQ(token_store_get(store, c.token), c.set) << "the store keeps what was set";
  }
  TOKEN_STORE store;
  // A NaN has no place in the range, so it must not be turned into one of the ends.
  token_store_set(store, TOKEN_BALL, std::nan(""));
  MODULE_VAR ball = {.token = TOKEN_BALL};
  token_store_fill(store, ball);
  EXPECT_TRUE(std::isnan(module_var_number(ball))) << "a NaN passes, for the module to meet";
}

// A string shows exactly its number of characters: the callback's text cut
// to it or padded after it; a count of 0 leaves the text as written.
TEST(STRING_TEXT, ShowsExactlyItsNumberOfCharacters) {
  struct CASE {
    const char* text;
    uint32_t characters;
    const char* shown;
  } cases[] = {{"-99", 3, "-99"}, {"7", 3, "7  "}, {"", 2, "  "}, {"12345", 3, "123"},
               {"1234.5", 0, "1234.5"}, {"", 0, ""}};
  for (const CASE& c : cases)
    EXPECT_EQ(string_shown_text(c.text, c.characters), c.shown) << '"' << c.text << "\" in " << c.characters;
}

}  // namespace
