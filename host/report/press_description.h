// The one description of a press, made from its record: what `click`
// prints, what `run` keeps of each press of its flight (flight.json and
// the page) and what the live view shows of its last. Text is UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "host/core/press_record.h"

// A line for what the press found (window, gauge, area, cursor, help id,
// tooltip), one per run of repeated mouse-function calls, then the host
// calls and events (repeats counted), what changed in the pilot's units
// ("altimeter setting 29.92 → 30.12 inHg") and the windows shown or hidden.
void press_text_write(std::ostream& out, const PRESS_RECORD& press);
std::string press_text(const PRESS_RECORD& press);

// The same as data for the pages: "x", "y"; "window" (its ident) and
// "gauge", "" for none; "design" [x, y]; "area", "" for none; "cursor";
// "help_id", a number, and "help_id_hex", null for none; "tooltip", null
// for none; "mouse_calls", "host_calls", "events" and "changes", lines as
// the text gives them; "windows" as "1003 shown".
nlohmann::json press_json(const PRESS_RECORD& press);
