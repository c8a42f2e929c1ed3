/*
 * Turns the simulator's tokens into what each element of a gauge shows. For each node in draw
 * order it settles the failure action, refreshes the element's variables, runs its callbacks and
 * computes a fresh ELEMENT_STATE, which the action may then replace with the last one or hide.
 * Parents come before their children, so a child can read its parent's result for the same frame.
 * The outcome is stored in gauge.states, and gauge.revision rises only when something differs.
 */
#include "host/core/element_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/core/module_activity.h"
#include "host/core/module_library.h"
#include "model/numeric.h"

bool element_state_same(const ELEMENT_STATE& a, const ELEMENT_STATE& b) {
  // Compared field by field, since the struct holds a std::string and may hold padding. Bitwise
  // also means that 0.0 and -0.0 count as different.
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return a.visible == b.visible && a.action == b.action && same(a.inputs[0], b.inputs[0]) &&
         same(a.inputs[1], b.inputs[1]) && same(a.inputs[2], b.inputs[2]) &&
         same(a.angle, b.angle) && same(a.x, b.x) && same(a.y, b.y) &&
         same(a.rotation, b.rotation) && a.frame == b.frame && a.text == b.text;
}

double moving_image_fraction(double value, double min, double max) {
  // Written as a negation so that a NaN limit gives 0 too. In the ordinary case 75 between 50 and
  // 150 gives 0.25.
  if (!(max > min) || std::isnan(value)) return 0.0;
  if (value < min) value = min;
  if (value > max) value = max;
  double fraction = (value - min) / (max - min);
  // Limits far enough apart overflow the subtraction to infinity, and infinity over infinity is
  // NaN.
  return std::isfinite(fraction) ? fraction : 0.0;
}

std::string string_shown_text(std::string text, uint32_t characters) {
  // resize both cuts and pads: "AB" becomes "A" for 1 and "AB" with two blanks for 4.
  if (characters > 0) text.resize(characters, ' ');
  return text;
}

int32_t icon_frame(double value, uint32_t frames) {
  // The range is settled before the cast, because converting a double that does not fit an int32_t
  // is undefined. The negated tests also catch NaN. With 4 frames, 3.9 shows frame 3 and 4.0 shows
  // none.
  if (frames == 0 || !(value > -1.0) || !(value < static_cast<double>(frames))) return -1;
  return static_cast<int32_t>(value);  // truncates toward zero, so -0.5 shows frame 0
}

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

struct ELEMENT_UPDATE {
  const TOKEN_STORE& tokens;
  bool zero;
  int32_t instance, element;

  void refresh(MODULE_VAR& var) const {
    token_store_fill(tokens, var);
    // Has to follow the fill, which would otherwise write over the zeros. Clearing the whole value
    // makes it read as 0 whichever numeric type it holds.
    if (zero) std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  }

  // One axis: the callback's result stands in for the variable's value.
  // Zero acts on the variable, not on the result: the callback then shows
  // what the gauge itself shows for 0, which for an icon is the frame it
  // gives 0 (a VOR's OFF), not frame 0.
  template <typename ELEMENT, typename ROUTINE>
  double axis(ELEMENT* record, MODULE_VAR& var, ROUTINE callback,
              MODULE_ROUTINE_KIND routine = MODULE_ROUTINE_KIND::ELEMENT_VALUE) const {
    // The variable is refreshed even when a callback supplies the result, since the callback may
    // read it from the record.
    refresh(var);
    if (!callback) return module_var_as_double(var);
    module_activity_set(MODULE_STEP::ELEMENT_CALLBACK, instance, element, routine);
    double value = callback(record);
    module_activity_idle();
    return value;
  }
};

}  // namespace

bool element_values_update(GAUGE_INSTANCE& gauge, const TOKEN_STORE& tokens,
                           const FAILURE_SET& failed, int32_t instance) {
  size_t count = gauge.tree.nodes.size();
  bool changed = false;
  // The action of each node handled so far, by node index, for its children to inherit.
  std::vector<uint32_t> actions(count, FAIL_ACTION_NONE);
  for (size_t i = 0; i < count; ++i) {
    const ELEMENT_NODE& node = gauge.tree.nodes[i];
    ELEMENT_HEADER* element = node.element;
    const ELEMENT_STATE& last = gauge.states[i];
    uint32_t parent_action = node.parent >= 0 ? actions[node.parent] : FAIL_ACTION_NONE;
    // The parent's state already belongs to this frame, so hiding passes down level by level, even
    // to a child whose own failure entry names another action.
    bool parent_hidden = node.parent >= 0 && !gauge.states[node.parent].visible;
    uint32_t action = failure_action(element->failures, failed, parent_action);
    actions[i] = action;

    // Every frame refreshes the variables and runs the callbacks; the
    // failure action then decides what is shown.
    ELEMENT_UPDATE update{tokens, action == FAIL_ACTION_ZERO, instance, static_cast<int32_t>(i)};
    ELEMENT_STATE next;
    switch (element->kind) {
      case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
        double value = update.axis(needle, needle->source, needle->callback);
        // The state keeps the raw value in `inputs` and a finite number in `angle`; the images
        // that move are handled likewise.
        double target = finite_or_zero(needle_scale_angle(gauge.scales[i], value));
        next.inputs[0] = value;
        // The first update has no earlier angle to turn from, so the needle starts at its target.
        // Later ones go from the last angle through needle_angle_limit.
        next.angle = gauge.updated
                         ? needle_angle_limit(last.angle, target, needle->max_degrees_per_tick)
                         : target;
        break;
      }
      case ELEMENT_TYPE_ICON: {
        auto* icon = reinterpret_cast<ELEMENT_ICON*>(element);
        double value = update.axis(icon, icon->source, icon->callback);
        next.inputs[0] = value;
        next.frame = icon_frame(value, icon->frames);
        break;
      }
      case ELEMENT_TYPE_SLIDER: {
        auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(element);
        double vx = update.axis(slider, slider->source_x, slider->callback_x, MODULE_ROUTINE_KIND::ELEMENT_X);
        double vy = update.axis(slider, slider->source_y, slider->callback_y, MODULE_ROUTINE_KIND::ELEMENT_Y);
        next.inputs[0] = vx;
        next.inputs[1] = vy;
        next.x = finite_or_zero(vx * slider->scale_x);
        next.y = finite_or_zero(vy * slider->scale_y);
        break;
      }
      case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element);
        double vx = update.axis(moving, moving->source_x, moving->callback_x, MODULE_ROUTINE_KIND::ELEMENT_X);
        double vy = update.axis(moving, moving->source_y, moving->callback_y, MODULE_ROUTINE_KIND::ELEMENT_Y);
        next.inputs[0] = vx;
        next.inputs[1] = vy;
        next.x = moving_image_fraction(vx, moving->min_x, moving->max_x);
        next.y = moving_image_fraction(vy, moving->min_y, moving->max_y);
        break;
      }
      case ELEMENT_TYPE_SPRITE: {
        auto* sprite = reinterpret_cast<ELEMENT_SPRITE*>(element);
        double vx = update.axis(sprite, sprite->source_x, sprite->callback_x, MODULE_ROUTINE_KIND::ELEMENT_X);
        double vy = update.axis(sprite, sprite->source_y, sprite->callback_y, MODULE_ROUTINE_KIND::ELEMENT_Y);
        double vr = update.axis(sprite, sprite->source_rotation, sprite->callback_rotation, MODULE_ROUTINE_KIND::ELEMENT_ROTATION);
        next.inputs[0] = vx;
        next.inputs[1] = vy;
        next.inputs[2] = vr;
        next.x = finite_or_zero(vx * sprite->scale_x);
        next.y = finite_or_zero(vy * sprite->scale_y);
        next.rotation = finite_or_zero(vr * sprite->scale_rotation);
        break;
      }
      case ELEMENT_TYPE_STRING: {
        auto* string = reinterpret_cast<ELEMENT_STRING*>(element);
        // One callback serves all three variables, so they are all filled before it runs.
        for (MODULE_VAR& source : string->source) update.refresh(source);
        std::vector<char>& buffer = gauge.texts[i];
        // The buffer's last STRING_TEXT_GUARD bytes are not for text. They are filled with a known
        // byte before the callback and compared after it, to notice writing past the end.
        size_t usable = buffer.size() - STRING_TEXT_GUARD;
        std::fill(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(usable), 0);
        std::fill(buffer.begin() + static_cast<ptrdiff_t>(usable), buffer.end(), STRING_TEXT_GUARD_BYTE);
        // Set before the callback, which finds the buffer to write to through the record.
        string->text = buffer.data();
        double value = module_var_as_double(string->source[0]);
        if (string->callback) {
          module_activity_set(MODULE_STEP::ELEMENT_CALLBACK, instance, static_cast<int32_t>(i));
          value = string->callback(string);
          module_activity_idle();
        }
        // Past the guard the callback may have damaged anything: stop here.
        if (std::any_of(buffer.begin() + static_cast<ptrdiff_t>(usable), buffer.end(),
                        [](char c) { return c != STRING_TEXT_GUARD_BYTE; }))
          throw MODULE_ERROR("gauge " + gauge_display_name(*gauge.header) + ": the callback of element " +
                             std::to_string(i) + " (string) wrote past its text buffer of " +
                             std::to_string(usable) + " bytes");
        // A callback may fill the usable bytes without ending the text, and the assignment below
        // reads up to a NUL.
        buffer[usable - 1] = 0;
        next.inputs[0] = value;
        if (string->callback) {
          next.text = buffer.data();
        } else {
          char text[64];
          // Without a callback the first variable is shown with up to six significant digits:
          // 29.92 stays "29.92", while 1234567 becomes "1.23457e+06".
          std::snprintf(text, sizeof text, "%g", value);
          next.text = text;
        }
        next.text = string_shown_text(std::move(next.text), string->characters);
        break;
      }
      default:
        break;
    }
    // Tested ahead of freeze, so a frozen element below a hidden one stays hidden.
    if (parent_hidden || action == FAIL_ACTION_NO_DRAW) {
      // Hidden, but a needle that comes back turns on from where it was.
      if (gauge.updated) next = last;
      next.visible = false;
    } else if (action == FAIL_ACTION_FREEZE && gauge.updated) {
      // The copied state may come from a hidden frame, which is why `visible` is set again after
      // it.
      next = last;
      next.visible = true;
    } else {
      next.visible = true;
    }
    // Set after the branches, because a state copied from the last frame brings the old action
    // along. As the comparison includes the action, a change of action alone counts as a change.
    next.action = action;
    if (!gauge.updated || !element_state_same(next, last)) changed = true;
    // `last` refers to this same slot, so the store has to come after the comparison.
    gauge.states[i] = std::move(next);
  }
  // Set only after the loop, so that the whole tree counts as new during the first update. Set
  // earlier, later needles would turn from 0 instead of starting at their targets.
  gauge.updated = true;
  if (changed) ++gauge.revision;
  return changed;
}
