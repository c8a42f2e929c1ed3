// The value stage of a frame: refreshes every token variable of a gauge's
// elements, calls their callbacks, takes the failure actions and turns the
// values into what the drawing stage shows (angles, shifts, frames, texts).
#pragma once

#include <cstdint>
#include <string>

#include "host/core/failures.h"
#include "host/core/gauge_instance.h"
#include "host/core/token_store.h"

// Call with the instance bound. Returns whether any element's state changed.
//
// The variables are refreshed and the callbacks run every frame, failed or
// not; then the failure actions apply. Freeze keeps the last shown state
// (the first frame still shows the current one); zero gives the element's
// own token variables the value 0 and lets its callbacks run, so each
// element shows what its gauge shows for 0 (a needle at its zero mark, an
// icon at the frame its callback gives 0, a string the text of 0); a
// callback's own lookups still read the simulator, as they would in a real
// host; no-draw hides the element and everything below it.
// `instance` names the gauge in the module activity record while its
// callbacks run. A string callback that writes past its text buffer throws
// MODULE_ERROR.
bool element_values_update(GAUGE_INSTANCE& gauge, const TOKEN_STORE& tokens,
                           const FAILURE_SET& failed, int32_t instance = -1);

// A moving image's position along one axis: (v - min) / (max - min) with v
// held to [min, max]; 0 when max is not above min.
double moving_image_fraction(double value, double min, double max);

// Frame = the value truncated toward zero; -1 (none) outside 0 .. frames - 1.
int32_t icon_frame(double value, uint32_t frames);

// The text a string element shows: exactly its number of characters, the
// callback's text cut to it or padded with blanks after it. A count of 0
// names no length, and the text shows as written.
std::string string_shown_text(std::string text, uint32_t characters);
