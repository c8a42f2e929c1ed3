// Reads a scenario from JSON:
//
//   {
//     "name": "...", "description": "...",
//     "duration": 120,                      seconds; default: when the last thing happens
//     "flight_plan": [{"ident": "KPAE", "lat": 47.9, "lon": -122.28, "altitude": 600}, ...],
//     "active_waypoint": 1,                 default: 1, the first leg's end
//     "keyframes": [
//       {"t": 0, "position": {"lat": 47.6, "lon": -122.3}, "heading": 30,   the start only
//        "altitude": 3000, "speed": 110, "bank": 0, "slip": 0, "pitch": 4,
//        "qnh": 30.12, "temperature": 15,
//        "controls": {"elevator": 0, "trim": 0, "aileron": 0, "rudder": 0},
//        "altimeter_setting": 29.92,
//        "nav1": {"station": {"ident": "SEA", "lat": ..., "lon": ..., "elevation": 400,
//                             "range": 40, "glide_slope": {"angle": 3, "range": 10}},
//                 "course": 90},
//        "nav2": {"station": null, "course": 0},
//        "fuel": 40, "fuel_selector": "both", "temperature_units": "fahrenheit",
//        "note": "..."}, ...],
//     "failures": [{"t": 90, "fail": "pitot_static"}, {"t": 100, "repair": 3}],
//     "clicks": [{"t": 3, "gauge": "Altimetro", "at": [50, 270], "hold": 1900, "note": "..."},
//                {"t": 20, "at": [520, 300]}]
//   }
//
// Units are those a pilot reads: feet, knots, degrees, inches of mercury,
// degrees C, gallons; "hold" is in milliseconds.
//
// Each quantity of the keyframes (altitude, speed, bank, slip, pitch, qnh,
// temperature, each control) moves between the keyframes that give it and
// only those, and holds its first value before its first keyframe: a bank
// given only at t=10 banks the aircraft from t=0. To roll into the turn at
// t=10, give "bank": 0 at an earlier keyframe as well. What a keyframe sets
// by hand (the altimeter setting, courses, stations, fuel, the selector,
// the units) is set at its time and stays. A click's "at" on a "gauge" is a
// point of that gauge's background, and must lie on it.
#include <algorithm>
#include <cmath>
#include <set>

#include "host/core/gps_records.h"
#include "host/core/host_error.h"
#include "host/core/mouse_areas.h"
#include "host/core/name_suggest.h"
#include "host/core/panel_events.h"
#include "host/core/panel_mouse.h"
#include "host/sim/json_object_reader.h"
#include "host/sim/scenario.h"
#include "model/token_names.h"

namespace {

using JSON = nlohmann::ordered_json;

// Seconds into the flight, to the millisecond.
int64_t time_read(const JSON_OBJECT_READER& r, const char* key = "t") {
  // A missing time is refused rather than read as 0, which would silently move the event to the
  // start of the flight.
  if (!r.has(key)) r.fail("", "needs \"" + std::string(key) + "\", its time in seconds");
  // Rounding comes after the scaling, so 2.0006 becomes 2001 ms and 2.0004 becomes 2000. Two times
  // written differently can therefore turn out equal, and the order checks of the callers compare
  // the rounded values.
  return std::llround(r.number(key, 0, SCENARIO_DURATION_MAX_S, "seconds") * 1000);
}

// The division is by a double, so 1500 ms gives 1.5; an integer division would drop the half
// second from the message.
std::string seconds_text(int64_t ms) { return json_number_text(ms / 1000.0) + " s"; }

// Only the latitude and longitude are required. A field left out keeps the default of NAV_STATION,
// such as 40 nautical miles of range. A null station never gets here: keyframe() handles it before
// the call.
NAV_STATION station_read(const JSON_SOURCE& doc, const std::string& pointer, const std::string& what) {
  JSON_OBJECT_READER r(doc, pointer, what, {"ident", "lat", "lon", "elevation", "range", "glide_slope"});
  if (!r.has("lat") || !r.has("lon")) r.fail("", "a station needs \"lat\" and \"lon\"");
  NAV_STATION station;
  if (r.has("ident")) station.ident = r.text("ident", NAV_STATION_IDENT_MAX);
  station.position = {.lat = r.number("lat", -85, 85, "degrees"), .lon = r.number("lon", -180, 180, "degrees")};
  if (r.has("elevation")) station.elevation_ft = r.number("elevation", -1500, 20000, "feet");
  if (r.has("range")) station.range_nm = r.number("range", 0.1, 300, "nautical miles");
  // Naming the glide slope is what gives the station one. Its two fields are optional, and those
  // left out stay at 3 degrees and 10 nautical miles; without the object the optional stays empty.
  if (r.has("glide_slope")) {
    JSON_OBJECT_READER g(doc, r.pointer("glide_slope"), what + " glide slope", {"angle", "range"});
    GLIDE_SLOPE slope;
    if (g.has("angle")) slope.angle = g.number("angle", 0.5, 10, "degrees");
    if (g.has("range")) slope.range_nm = g.number("range", 0.1, 50, "nautical miles");
    station.glide_slope = slope;
  }
  return station;
}

// What the sections of the file add up to while they are read. Each method checks its section and
// appends to `scenario`, or to `curves` until all keyframes are in. `doc` is a reference, so the
// parsed source must outlive this object.
struct FLIGHT_READ {
  const JSON_SOURCE& doc;
  SCENARIO scenario;
  // One list of points for each quantity, indexed by the FLIGHT_ constants. Keyframes are read in
  // strictly rising time, so each list is in time order without a sort. A quantity that no
  // keyframe names keeps an empty list.
  std::array<std::vector<CURVE_POINT>, FLIGHT_QUANTITIES> curves;
  // Raised by keyframes, failures and the ends of clicks. It becomes the flight's length when no
  // duration is given, and is checked against the duration when one is.
  int64_t last_ms = 0;  // when the last thing happens

  // Appends in the order of reading. For the two station kinds the content is in `station`, where
  // empty means tuned to nothing; for the other kinds it is in `value`, and `kind` tells which to
  // look at.
  void setting(int64_t at, SCENARIO_SETTING_KIND kind, double value, const std::string& source,
               std::optional<NAV_STATION> station = std::nullopt) {
    scenario.settings.push_back(
        {.at_ms = at, .kind = kind, .value = value, .station = std::move(station), .source = source});
  }

  // Reads one keyframe into curve points, settings and a note. `previous_ms` belongs to the caller
  // and carries the time from one call to the next, so the keyframes must be read from index 0
  // upwards.
  void keyframe(size_t index, int64_t& previous_ms) {
    std::string pointer = "/keyframes/" + std::to_string(index);
    JSON_OBJECT_READER k(doc, pointer, "keyframe " + std::to_string(index + 1),
                    {"t", "position", "heading", "altitude", "speed", "bank", "slip", "pitch", "qnh",
                     "temperature", "controls", "altimeter_setting", "nav1", "nav2", "fuel",
                     "fuel_selector", "temperature_units", "note"});
    int64_t at = time_read(k);
    if (index == 0 && at != 0) k.fail("t", "the first keyframe is the start of the flight: its \"t\" is 0");
    // Equal times are refused too, unlike those of failures and clicks, because a curve would then
    // have two values at one moment. The test is on milliseconds: 10 and 10.0004 seconds are both
    // 10000 and clash.
    if (index > 0 && at <= previous_ms)
      k.fail("t", "at " + seconds_text(at) + " it does not come after keyframe " + std::to_string(index) +
                      " at " + seconds_text(previous_ms) + ": keyframes go in time order");
    previous_ms = at;
    last_ms = std::max(last_ms, at);
    // Taken from the rounded time, not from the file's number, so the curve points and the
    // settings of a keyframe share the same moment.
    double t = at / 1000.0;

    if (index == 0) {
      // Only these four have to be given at the start. Bank, pitch and the rest may appear first
      // in a later keyframe or not at all.
      for (const char* needed : {"position", "heading", "altitude", "speed"})
        if (!k.has(needed))
          k.fail("", "the first keyframe starts the flight and needs \"" + std::string(needed) + "\"");
      JSON_OBJECT_READER p(doc, k.pointer("position"), k.what() + " position", {"lat", "lon"});
      if (!p.has("lat") || !p.has("lon")) p.fail("", "a position needs \"lat\" and \"lon\"");
      scenario.start = {.lat = p.number("lat", -85, 85, "degrees"), .lon = p.number("lon", -180, 180, "degrees")};
      scenario.start_heading = k.number("heading", -360, 720, "degrees");
    } else {
      for (const char* start_only : {"position", "heading"})
        if (k.has(start_only))
          k.fail(start_only, "\"" + std::string(start_only) +
                                 "\" belongs to the first keyframe only: after the start the aircraft "
                                 "goes where its speed and bank take it");
    }

    // A row ties a JSON key to its curve and to the range and unit handed to the number reader. A
    // new quantity needs its row here and its key in the list of known fields above.
    struct QUANTITY {
      const char* key;
      int quantity;
      double low, high;
      const char* unit;
    };
    // What the tokens of the same quantities take.
    constexpr const TOKEN_NAME& altitude = *token_name_of(TOKEN_ALTITUDE);
    // Being constexpr, these lookups are done by the compiler: a token without an entry would be a
    // null dereference in a constant expression, and the build would stop.
    constexpr const TOKEN_NAME& bank = *token_name_of(TOKEN_BANK);
    constexpr const TOKEN_NAME& pitch = *token_name_of(TOKEN_PITCH);
    const QUANTITY quantities[] = {
        {"altitude", FLIGHT_ALTITUDE, altitude.low, altitude.high, "feet"},
        {"speed", FLIGHT_SPEED, 0, 400, "knots"},
        {"bank", FLIGHT_BANK, bank.low, bank.high, "degrees, right wing down positive"},
        {"slip", FLIGHT_SLIP, -30, 30, "degrees the ball stands out, right positive"},
        {"pitch", FLIGHT_PITCH, pitch.low, pitch.high, "degrees, nose up positive"},
        {"qnh", FLIGHT_QNH, 25, 33, "inHg"},
        {"temperature", FLIGHT_TEMPERATURE, -80, 60, "degrees C at sea level"},
    };
    // A quantity that is left out adds no point; it is not taken as 0. With bank 0 at t=0, no bank
    // at t=5 and bank 20 at t=10, the bank's curve has two points and passes t=5 on its way up.
    for (const QUANTITY& q : quantities)
      if (k.has(q.key)) curves[q.quantity].push_back({t, k.number(q.key, q.low, q.high, q.unit)});
    if (k.has("controls")) {
      JSON_OBJECT_READER c(doc, k.pointer("controls"), k.what() + " controls",
                      {"elevator", "trim", "aileron", "rudder"});
      // Each control has a curve of its own, so a keyframe that gives only the rudder leaves the
      // other three as their own keyframes have them.
      const QUANTITY controls[] = {
          {"elevator", FLIGHT_ELEVATOR, -45, 45, "degrees, trailing edge up positive"},
          {"trim", FLIGHT_TRIM, -45, 45, "degrees, nose up positive"},
          {"aileron", FLIGHT_AILERON, -45, 45, "degrees, right roll positive"},
          {"rudder", FLIGHT_RUDDER, -45, 45, "degrees, right yaw positive"},
      };
      for (const QUANTITY& q : controls)
        if (c.has(q.key)) curves[q.quantity].push_back({t, c.number(q.key, q.low, q.high, q.unit)});
    }

    using KIND = SCENARIO_SETTING_KIND;
    // From here on the values are set by hand: they go into the list of settings at a moment and
    // get no curve.
    if (k.has("altimeter_setting"))
      setting(at, KIND::ALTIMETER_SETTING,
              k.number("altimeter_setting", ALTIMETER_SETTING_MIN, ALTIMETER_SETTING_MAX, "inHg"),
              k.where("altimeter_setting"));
    // Pairs each radio's key with its two kinds of setting, so that one loop body serves both
    // receivers.
    const struct {
      const char* key;
      KIND course, station;
    } radios[] = {{"nav1", KIND::NAV1_COURSE, KIND::NAV1_STATION}, {"nav2", KIND::NAV2_COURSE, KIND::NAV2_STATION}};
    for (const auto& radio : radios) {
      if (!k.has(radio.key)) continue;
      JSON_OBJECT_READER n(doc, k.pointer(radio.key), k.what() + " " + radio.key, {"station", "course"});
      // There are three cases: no "station" leaves the tuning alone, null adds a setting with an
      // empty station, which tunes the receiver to nothing, and an object tunes it to that
      // station.
      if (n.has("station")) {
        std::optional<NAV_STATION> station;
        if (!n.at("station").is_null())
          station = station_read(doc, n.pointer("station"), n.what() + " station");
        setting(at, radio.station, 0, n.where("station"), std::move(station));
      }
      // Courses from -360 to 720 are accepted and go through degrees_round before they are stored;
      // the starting heading has the same limits but is stored as given.
      if (n.has("course"))
        setting(at, radio.course, degrees_round(n.number("course", -360, 720, "degrees")), n.where("course"));
    }
    if (k.has("fuel"))
      setting(at, KIND::FUEL_QUANTITY, k.number("fuel", 0, AIRCRAFT_FUEL_CAPACITY_GAL, "gallons"), k.where("fuel"));
    if (k.has("fuel_selector")) {
      const JSON& v = k.at("fuel_selector");
      // Stays -1 unless a name or a number matches, so that one check below refuses wrong names,
      // wrong numbers and wrong types alike. "left" and 2 both end up as 2.
      double position = -1;
      if (v.is_string()) {
        for (size_t i = 0; i < std::size(FUEL_SELECTOR_POSITIONS); ++i)
          if (v.get<std::string>() == FUEL_SELECTOR_POSITIONS[i]) position = static_cast<double>(i);
      } else if (v.is_number_integer() && v.get<int64_t>() >= 0 &&
                 v.get<int64_t>() < std::ssize(FUEL_SELECTOR_POSITIONS)) {
        // The range was tested on the 64-bit integer before this conversion. A number written as
        // 2.0 is a float to the JSON library, fails the integer test and is refused.
        position = static_cast<double>(v.get<int64_t>());
      }
      if (position < 0)
        k.fail("fuel_selector", "\"fuel_selector\" is \"off\", \"both\", \"left\" or \"right\" (or 0 to 3)");
      setting(at, KIND::FUEL_SELECTOR, position, k.where("fuel_selector"));
    }
    if (k.has("temperature_units")) {
      std::string units = k.text("temperature_units");
      // After this check only two spellings are left, so the line below needs to test just one of
      // them.
      if (units != "celsius" && units != "fahrenheit")
        k.fail("temperature_units", "\"temperature_units\" is \"celsius\" or \"fahrenheit\"");
      setting(at, KIND::TEMPERATURE_UNITS, units == "celsius" ? 1 : 0, k.where("temperature_units"));
    }
    if (k.has("note")) scenario.notes.push_back({.at_ms = at, .text = k.text("note"), .source = k.where("note")});
  }

  // Reads the failures in file order, which must also be time order. Equal times are allowed, so
  // several systems can fail at the same moment.
  void failures(const JSON& list) {
    int64_t previous = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      JSON_OBJECT_READER f(doc, "/failures/" + std::to_string(i), "failure " + std::to_string(i + 1),
                      {"t", "fail", "repair", "note"});
      int64_t at = time_read(f);
      if (at < previous)
        f.fail("t", "at " + seconds_text(at) + " it comes before the failure above it, at " +
                        seconds_text(previous) + ": failures go in time order");
      previous = at;
      last_ms = std::max(last_ms, at);
      // The two answers are equal when both fields are there or when neither is, so this one
      // comparison refuses both mistakes.
      if (f.has("fail") == f.has("repair")) f.fail("", "give either \"fail\" or \"repair\", with a failure key");
      const char* field = f.has("fail") ? "fail" : "repair";
      const JSON& v = f.at(field);
      // 0 stands for "no key found". A number out of range, an unknown name and a value of another
      // type all leave it at 0 and share the message below.
      uint32_t key = 0;
      // The upper limit is tested before the cast to 32 bits: 4294967296 would otherwise wrap to
      // 0, and 4294967297 to key 1. A number within the range is taken as it is, without a look at
      // FAILURE_NAMES.
      if (v.is_number_integer() && v.get<int64_t>() > 0 && v.get<int64_t>() <= UINT32_MAX) {
        key = static_cast<uint32_t>(v.get<int64_t>());
      } else if (v.is_string()) {
        if (const FAILURE_NAME* known = failure_name_find(v.get<std::string>())) key = known->key;
      }
      if (!key) {
        std::vector<std::string> names;
        for (const FAILURE_NAME& known : FAILURE_NAMES) names.push_back(known.name);
        // Only a string can be a misspelt name, so a number gets the list of names without a
        // suggestion.
        std::string hint = v.is_string() ? name_did_you_mean(v.get<std::string>(), names) : "";
        std::string list;
        for (const std::string& name : names) list += " " + name;
        f.fail(field, "\"" + std::string(field) + "\" is a failure key number or one of" + list + hint);
      }
      std::string note = f.has("note") ? f.text("note") : "";
      // Which field was present decides between failing and repairing, and the source points at
      // that field, so a later message can name its line.
      scenario.failures.push_back(
          {.at_ms = at, .key = key, .failed = f.has("fail"), .note = note, .source = f.where(field)});
    }
  }

  // Reads the presses of the one mouse button. Each must start no earlier than the one above it
  // was released, which keeps the list in time order and free of overlaps.
  void clicks(const JSON& list) {
    int64_t released = -1;  // when the press above lets go
    int64_t previous = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      JSON_OBJECT_READER c(doc, "/clicks/" + std::to_string(i), "click " + std::to_string(i + 1),
                      {"t", "at", "gauge", "window", "hold", "note"});
      SCENARIO_PRESS press;
      press.at_ms = time_read(c);
      press.source = c.where();
      // A press that fails this test would fail the next one too, as a release is never before its
      // own press. It is tested first so that the message speaks of the order and not of a held
      // button.
      if (press.at_ms < previous)
        c.fail("t", "at " + seconds_text(press.at_ms) + " it comes before the click above it, at " +
                        seconds_text(previous) + ": clicks go in time order");
      // A press at the very moment of the release is allowed: one at t=3 held for 1900 ms lets go
      // at 4900 ms, so the next may start at 4.9 seconds but not at 4.899.
      if (press.at_ms < released)
        c.fail("t", "at " + seconds_text(press.at_ms) + " the button is still held by the click above it, until " +
                        seconds_text(released));
      previous = press.at_ms;
      if (!c.has("at")) c.fail("", "needs \"at\": [x, y], a point of the panel (or of the gauge named)");
      const JSON& at = c.at("at");
      // The order of these tests matters: the two elements may be looked at only once the value is
      // known to be an array of two.
      if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number() ||
          !std::isfinite(at[0].get<double>()) || !std::isfinite(at[1].get<double>()))
        c.fail("at", "\"at\" is a point [x, y] in pixels");
      press.point.x = at[0].get<double>();
      press.point.y = at[1].get<double>();
      // Fractions and negative values pass here; whether the point lies on the panel or on its
      // gauge is not decided while reading.
      if (std::abs(press.point.x) > 1e6 || std::abs(press.point.y) > 1e6)
        c.fail("at", "\"at\" lies a million pixels away");
      if (c.has("gauge")) {
        press.point.on_gauge = true;
        press.point.gauge = c.text("gauge", 256);
      }
      if (c.has("window")) {
        // A window only narrows down where to look for a gauge, so without a gauge it has nothing
        // to act on.
        if (!press.point.on_gauge) c.fail("window", "\"window\" names where a \"gauge\" is; give the gauge too");
        press.point.window = static_cast<uint32_t>(c.number("window", 0, 999999999, "(the window's ident number)"));
      }
      if (c.has("hold"))
        press.hold_ms = static_cast<int32_t>(c.number("hold", 0, MOUSE_HOLD_MAX_MS, "milliseconds"));
      if (c.has("note")) press.note = c.text("note");
      // The end of the press, not its start, counts for the flight's length, so that a flight
      // without a given duration lasts until the button is let go.
      released = press.at_ms + press.hold_ms;
      last_ms = std::max(last_ms, released);
      scenario.presses.push_back(std::move(press));
    }
  }

  void plan(const JSON& list) {
    // Checked before any waypoint is read, so a plan that is too long is reported as such and not
    // by a mistake in one of its waypoints.
    if (list.size() > GPS_PLAN_CAPACITY)
      throw HOST_INPUT_ERROR(doc.where("/flight_plan") + ": the flight plan has " + std::to_string(list.size()) +
                             " waypoints; the receiver holds " + std::to_string(GPS_PLAN_CAPACITY));
    for (size_t i = 0; i < list.size(); ++i) {
      JSON_OBJECT_READER w(doc, "/flight_plan/" + std::to_string(i), "waypoint " + std::to_string(i + 1),
                      {"ident", "lat", "lon", "altitude"});
      if (!w.has("ident") || !w.has("lat") || !w.has("lon"))
        w.fail("", "a waypoint needs \"ident\", \"lat\" and \"lon\"");
      SCENARIO_WAYPOINT waypoint;
      waypoint.ident = w.text("ident");
      // Allows printable ASCII without the space. Bytes of other UTF-8 letters fail whether char
      // is signed (below zero) or unsigned (above 127), so the size in bytes is also the number of
      // characters.
      if (waypoint.ident.empty() || waypoint.ident.size() > 7 ||
          !std::all_of(waypoint.ident.begin(), waypoint.ident.end(), [](char ch) { return ch > ' ' && ch < 127; }))
        w.fail("ident", "\"ident\" is 1 to 7 letters, digits or signs");
      waypoint.position = {.lat = w.number("lat", -85, 85, "degrees"), .lon = w.number("lon", -180, 180, "degrees")};
      // Without an altitude the waypoint keeps 0 feet.
      if (w.has("altitude")) waypoint.altitude_ft = w.number("altitude", -1500, 60000, "feet");
      scenario.plan.push_back(std::move(waypoint));
    }
  }
};

}  // namespace

const char* scenario_setting_name(SCENARIO_SETTING_KIND kind) {
  // There is no default case, so compilers that check switches over enums can point out a kind
  // added without a name. The return below serves values outside the enum.
  switch (kind) {
    case SCENARIO_SETTING_KIND::ALTIMETER_SETTING: return "altimeter setting";
    case SCENARIO_SETTING_KIND::NAV1_COURSE: return "VOR1 course";
    case SCENARIO_SETTING_KIND::NAV2_COURSE: return "VOR2 course";
    case SCENARIO_SETTING_KIND::NAV1_STATION: return "VOR1 station";
    case SCENARIO_SETTING_KIND::NAV2_STATION: return "VOR2 station";
    case SCENARIO_SETTING_KIND::FUEL_QUANTITY: return "fuel";
    case SCENARIO_SETTING_KIND::FUEL_SELECTOR: return "fuel selector";
    case SCENARIO_SETTING_KIND::TEMPERATURE_UNITS: return "temperature units";
  }
  return "setting";
}

// The order of the steps counts: keyframes before the curves built from them, the plan before the
// index into it, and every event before the duration, which is compared with the last of them.
SCENARIO scenario_parse(std::string_view text, const std::string& source) {
  JSON_SOURCE doc = json_source_parse(text, source);
  JSON_OBJECT_READER top(doc, "", "", {"name", "description", "duration", "flight_plan", "active_waypoint",
                                  "keyframes", "failures", "clicks"});
  FLIGHT_READ read{doc, {}, {}, 0};
  SCENARIO& s = read.scenario;
  s.source = source;
  if (top.has("name")) s.name = top.text("name", 200);
  if (top.has("description")) s.description = top.text("description");
  if (!top.has("keyframes")) top.fail("", "a scenario needs \"keyframes\", the first of them its start");
  const JSON& keyframes = top.array("keyframes");
  if (keyframes.empty()) top.fail("keyframes", "\"keyframes\" is empty; the first keyframe starts the flight");
  int64_t previous = 0;
  for (size_t i = 0; i < keyframes.size(); ++i) read.keyframe(i, previous);
  // Done once all keyframes are read, because the points are moved out of `read`. A quantity that
  // was never named gets a curve made from an empty list.
  for (int q = 0; q < FLIGHT_QUANTITIES; ++q) s.profile[q] = FLIGHT_CURVE(std::move(read.curves[q]));
  if (top.has("failures")) read.failures(top.array("failures"));
  if (top.has("clicks")) read.clicks(top.array("clicks"));
  if (top.has("flight_plan")) read.plan(top.array("flight_plan"));
  // With two or more waypoints the first leg ends at index 1; a single waypoint can only be index
  // 0, which also stands when there is no plan.
  s.active_waypoint = s.plan.size() >= 2 ? 1 : 0;
  if (top.has("active_waypoint")) {
    // An empty plan has to be refused first: the size is unsigned, so size() - 1 would wrap to a
    // huge upper limit. A plan of three takes 0 to 2.
    if (s.plan.empty()) top.fail("active_waypoint", "\"active_waypoint\" needs a \"flight_plan\"");
    s.active_waypoint = static_cast<uint32_t>(
        top.number("active_waypoint", 0, static_cast<double>(s.plan.size() - 1), "(an index into the plan)"));
  }
  if (top.has("duration")) {
    s.duration_ms = std::llround(top.number("duration", 0.001, SCENARIO_DURATION_MAX_S, "seconds") * 1000);
    // Something that happens exactly at the end still fits. A click at t=3 held for 1900 ms is
    // accepted with a duration of 4.9 and refused with 4.8.
    if (read.last_ms > s.duration_ms) {
      // Name the first thing that would never happen.
      std::string what;
      for (const SCENARIO_PRESS& p : s.presses)
        if (p.at_ms + p.hold_ms > s.duration_ms) { what = p.source + ": a click that ends at " + seconds_text(p.at_ms + p.hold_ms); break; }
      // Failures are looked at only when no click was found, and the empty `what` keeps the first
      // one that is too late.
      for (const SCENARIO_FAILURE& f : s.failures)
        if (what.empty() && f.at_ms > s.duration_ms) what = f.source + ": a failure at " + seconds_text(f.at_ms);
      // When all clicks and failures fit, only a keyframe can have set `last_ms`, and as their
      // times rise it is the last one.
      if (what.empty()) what = doc.where("/keyframes/" + std::to_string(keyframes.size() - 1)) + ": the last keyframe, at " + seconds_text(read.last_ms);
      throw HOST_INPUT_ERROR(what + ", comes after the flight's end (\"duration\" " + seconds_text(s.duration_ms) + ")");
    }
  } else {
    s.duration_ms = read.last_ms;
    // A lone keyframe at t=0 with nothing after it ends here, since its last moment is 0.
    if (s.duration_ms == 0)
      top.fail("", "the flight has no length: give \"duration\", or keyframes after the start");
  }
  // The sort must be stable: settings of one keyframe share a time and have to keep the order they
  // were read in.
  std::stable_sort(s.settings.begin(), s.settings.end(),
                   [](const SCENARIO_SETTING& a, const SCENARIO_SETTING& b) { return a.at_ms < b.at_ms; });
  return s;
}

// The path is passed on as the source too, so messages begin with the file's name.
SCENARIO scenario_read(const std::string& path) { return scenario_parse(source_text_read(path), path); }

SCENARIO scenario_plan_parse(std::string_view text, const std::string& source) {
  JSON_SOURCE doc = json_source_parse(text, source);
  // The fields of a whole scenario are all known here, so a file with a name, clicks or failures
  // but no keyframes is accepted; those are left unread.
  JSON_OBJECT_READER top(doc, "", "", {"name", "description", "duration", "flight_plan", "active_waypoint",
                                  "keyframes", "failures", "clicks"});
  // Keyframes mark a whole scenario, which is then read and checked in full: a mistake in its
  // keyframes or clicks is reported even though only the plan is wanted.
  if (top.has("keyframes")) return scenario_parse(text, source);
  if (!top.has("flight_plan")) top.fail("", "a flight plan file needs \"flight_plan\": [{\"ident\", \"lat\", \"lon\"}, ...]");
  // Only plan() is called on this one, so the curves and `last_ms` stay unused.
  FLIGHT_READ read{doc, {}, {}, 0};
  SCENARIO& s = read.scenario;
  s.source = source;
  read.plan(top.array("flight_plan"));
  s.active_waypoint = s.plan.size() >= 2 ? 1 : 0;
  if (top.has("active_waypoint")) {
    // An empty "flight_plan" passes on its own and leaves index 0, but an index given with it has
    // nothing to point at.
    if (s.plan.empty()) top.fail("active_waypoint", "\"active_waypoint\" needs waypoints in \"flight_plan\"");
    s.active_waypoint = static_cast<uint32_t>(
        top.number("active_waypoint", 0, static_cast<double>(s.plan.size() - 1), "(an index into the plan)"));
  }
  return s;
}

SCENARIO scenario_plan_read(const std::string& path) { return scenario_plan_parse(source_text_read(path), path); }
