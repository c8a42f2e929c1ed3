// The moving map as a host meets it: the GPS records behind their names, a
// drawing surface that is a real device context over a 32-bit DIB section,
// the tooltip, and clicks that write a flight plan into the request record.
// Positions are built from whole words only, so no build's libm shapes the
// inputs; the module's own arithmetic is what the trace shows.
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "conformance/conformance_host.h"
#include "conformance/conformance_suite.h"
#include "conformance/png_writer.h"
#include "host/core/gauge_surface.h"
#include "host/core/module_library.h"
#include "platform/win32.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// Written out as literals rather than computed, so that each build starts from the same bits.
constexpr double HALF_PI = 1.5707963267948966;
constexpr double PI = 3.141592653589793;

// The host's records: one pair for the run, as the module binds them once.
struct GPS_RECORDS {
  // The host fills data and data_plan for the module to read; the module answers a click by
  // writing request and request_plan. Both arrays hold 64 entries, well above the largest plan of
  // 33 used here, so a write one entry too far still lands in memory that the trace can show.
  GPS_DATA_BLOCK data;
  GPS_DATA_BLOCK request;
  GPS_WAYPOINT data_plan[64];
  GPS_WAYPOINT request_plan[64];
};
// Has static storage because its address is handed to the host by name and must stay good for the
// whole run.
GPS_RECORDS gps;

// The upper 32 bits of a latitude word are whole metres and the lower 32 the fraction. 5220000
// metres is about 2.2e16, far inside the signed 64-bit range.
constexpr int64_t METRE = int64_t{1} << 32;  // latitude word per metre
// Longitude words: 2^64 per circle, so one degree is about 5.12e16; these
// steps are chosen as whole words.
constexpr uint64_t LON_KM = 0x0000002E7A2A1A96ull * 1000;  // about one km at the equator

// The aircraft near 47° N; every waypoint is an offset from it in whole words.
constexpr int64_t AIRCRAFT_LAT = 5220000 * METRE;
constexpr uint64_t AIRCRAFT_LON = 0x0B60B60B60B60B60ull;

// Puts both records in a known state, and is called before each plan or setup since those change
// only a few fields. It does not touch the gauge's scale factors, the surface element or the names
// the host knows.
void gps_reset() {
  std::memset(&gps.data, 0, sizeof gps.data);
  std::memset(&gps.request, 0, sizeof gps.request);
  // Zeroed entries have kind 0, so what lies past the end of a plan differs from the waypoints
  // made by waypoint_at, whose default kind is 64.
  std::memset(gps.data_plan, 0, sizeof gps.data_plan);
  // Bytes the module must leave alone show as 0xA5.
  std::memset(gps.request_plan, 0xA5, sizeof gps.request_plan);
  // The module tests this size before it uses the record; the size tests further down overwrite
  // it.
  gps.data.size = sizeof(GPS_DATA_BLOCK);
  gps.data.position = {AIRCRAFT_LAT, AIRCRAFT_LON, 1200 * METRE};
  gps.data.heading = 0;
  gps.data.waypoints = gps.data_plan;
  // Set after the memset, which would otherwise leave the pointer null.
  gps.request.waypoints = gps.request_plan;
}

// North is in metres and east in thousandths of a kilometre as measured at the equator, both
// counted from AIRCRAFT_LAT and AIRCRAFT_LON, not from the position now in the record. Scenes that
// move the aircraft therefore set the waypoint's position themselves.
GPS_WAYPOINT waypoint_at(int64_t north_m, int64_t east_km_thousandths, const char* ident, uint32_t kind = 64) {
  GPS_WAYPOINT w = {};
  w.kind = kind;
  // This byte and the two fills below mark fields with no other meaning here, so a copied entry
  // can be told from one built field by field.
  w.unused4[0] = 0x11;
  w.position.lat = AIRCRAFT_LAT + north_m * METRE;
  // A negative offset wraps to a large unsigned number, and the product and sum wrap with it,
  // which comes to a plain subtraction: -1 moves the longitude one step west.
  w.position.lon = AIRCRAFT_LON + static_cast<uint64_t>(east_km_thousandths) * (LON_KM / 1000);
  w.position.alt = 0;
  std::memset(w.extra1, 0x21, sizeof w.extra1);
  std::memset(w.extra2, 0x32, sizeof w.extra2);
  // Gives the entries different altitudes, so an altitude taken from the wrong one shows. The
  // remainder keeps the sign of north_m: 2000 gives 60 and 1584.25, -5000 gives -53 and 1471.25.
  w.altitude = 1524.25 + static_cast<double>(north_m % 97);
  // Stops one short of the array, so the zero from the initialiser always ends the text; a longer
  // ident is cut.
  for (size_t i = 0; i + 1 < sizeof w.ident && ident[i]; ++i) w.ident[i] = ident[i];
  return w;
}

// A plan of n entries spiralling round the aircraft, inside and beyond the
// surface.
void plan_spiral(uint32_t n) {
  // Writes straight into data_plan without a bound, so n must not exceed 64.
  for (uint32_t i = 0; i < n; ++i) {
    int64_t r = 2000 + 1500 * static_cast<int64_t>(i);
    int64_t quadrant = i % 4;
    // Even entries lie mainly north or south and odd ones mainly east or west, with a small drift
    // on the other axis so that no two legs coincide. Entry 0 is 2000 north; entry 1 is 3500 east
    // and 300 north; entry 2 is 5000 south and 500 west.
    int64_t north = quadrant == 0 ? r : quadrant == 2 ? -r : static_cast<int64_t>(i) * 300;
    int64_t east = quadrant == 1 ? r : quadrant == 3 ? -r : -static_cast<int64_t>(i) * 250;
    // The ident holds two digits of the index, so entry 12 is W12.
    char ident[8] = {'W', static_cast<char>('0' + i / 10 % 10), static_cast<char>('0' + i % 10), 0};
    gps.data_plan[i] = waypoint_at(north, east, ident);
  }
  // Sets the count only. The active index stays as gps_reset left it, at 0, until a setup changes
  // it.
  gps.data.waypoint_count = n;
}

// The map's drawing surface, as gaugehost makes it.
class MAP_SURFACE {
 public:
  // May throw MODULE_ERROR when the surface cannot be made; scene() catches that and traces it.
  MAP_SURFACE(int width, int height) : surface_(width, height) {}

  void fill(uint32_t pixel) {
    uint32_t* bits = surface_.pixels();
    for (int i = 0; i < width() * height(); ++i) bits[i] = pixel;
  }
  // Lends the handles to the element without giving up ownership. They must be taken back with
  // detach() before this object is destroyed, or the element would point at a dead context.
  void attach(ELEMENT_STATIC_IMAGE* element) {
    element->hdc = surface_.hdc();
    element->image = surface_.image();
  }
  // FNV-1a over the pixels, top row first.
  uint64_t hash() const {
    const uint32_t* bits = surface_.pixels();
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < width() * height(); ++i)
      for (int b = 0; b < 4; ++b) {
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's
        // byte order. The top byte, which carries no colour, is hashed too, so a stray write there
        // also changes the result.
        h ^= (bits[i] >> (8 * b)) & 0xFF;
        h *= 0x100000001b3ull;
      }
    return h;
  }
  int width() const { return surface_.width(); }
  int height() const { return surface_.height(); }
  const uint32_t* bits() const { return surface_.pixels(); }

 private:
  GAUGE_SURFACE surface_;
};

// Fills the surface before a draw, so pixels the module skips keep a known value and still count
// in the hash.
constexpr uint32_t UNTOUCHED = 0x00123456;

// Drives the gauge from outside, through the same tables a host would use: the callback for
// drawing, one mouse rectangle for the tooltip and another for clicks. It owns none of what it
// points to.
struct MAP {
  SUITE& suite;
  GAUGEHDR* gauge;
  ELEMENT_STATIC_IMAGE* surface;
  const TOOLTIP_ARG* args;

  explicit MAP(SUITE& s) : suite(s), gauge(s.gauge("FlightMap")) {
    // The positions are fixed by the gauge's own layout: the surface is the first child of the
    // first element, the tooltip arguments hang on the second mouse rectangle, and click() uses
    // the third. Reordering the gauge's tables would break all three.
    surface = reinterpret_cast<ELEMENT_STATIC_IMAGE*>((*gauge->elements)->next[0]);
    args = static_cast<const TOOLTIP_ARG*>(gauge->mouse_rects[1].api_data);
  }

  void detach() {
    surface->hdc = nullptr;
    surface->image = nullptr;
  }

  // Calls the four inserts as a host would and joins their answers, each with a space in front. An
  // insert with neither function adds nothing. Numbers are written in hex so that each bit can be
  // compared.
  std::string tooltip() {
    std::string out;
    for (int k = 0; k < 4; ++k) {
      if (args[k].number) out += " " + hex_double(args[k].number(0.0, 0, nullptr, nullptr, nullptr));
      if (args[k].text) {
        const char* text = args[k].text(0.0, 0, nullptr, nullptr, nullptr);
        // Say where the text lives: the host's own entry, or the module's.
        std::string where = "module";
        for (int i = 0; i < 64; ++i)
          if (text == gps.data_plan[i].ident) where = "entry" + std::to_string(i);
        out += " " + quoted(text, 8) + "@" + where;
      }
    }
    return out;
  }

  // One pre-draw notification on a fresh surface; the line names the scene,
  // the pixels' hash, the state bit's fate and the host calls.
  void scene(const std::string& key, const std::string& name, int width, int height, int32_t service = 10) {
    // Allows the surface to be built inside the try block and used after it.
    std::optional<MAP_SURFACE> made;
    try {
      made.emplace(width, height);
    } catch (const MODULE_ERROR&) {
      suite.trace.line(key + " " + name + " NO-SURFACE");
      return;
    }
    MAP_SURFACE& s = *made;
    s.fill(UNTOUCHED);
    s.attach(surface);
    // Set beforehand, so that the flags in the trace show whether the module cleared the bit or
    // left it.
    surface->header.image_flags |= IMAGE_HOST_STATE;
    CONFORMANCE_HOST& host = conformance_host();
    // Throws away calls left from earlier steps, so the line holds only those made by this
    // callback.
    host.take_calls();
    gauge->callback(gauge, service, 0xFFFFFFFF);
    std::string calls = host.take_calls();
    // Hashed at once after the callback, while the surface is still attached.
    uint64_t hash = s.hash();
    std::string line = key + " " + name + " " + std::to_string(width) + "x" + std::to_string(height) +
                       " hash=" + hex_u64(hash) + " flags=" + hex_u64(surface->header.image_flags) + " " + calls;
    suite.trace.line(line);
    // The element outlives this scene, so both the bit and the handles are withdrawn before the
    // local surface goes.
    surface->header.image_flags &= ~IMAGE_HOST_STATE;
    detach();
    picture(key + " " + name, line, name, s);
  }

  // Writes a PNG when all pictures are wanted, or when the reference holds a different line for
  // this key. A key that the reference lacks does not count as a difference.
  void picture(const std::string& key, const std::string& line, const std::string& name, const MAP_SURFACE& s) {
    bool differs = false;
    if (auto r = suite.reference.find(key); r != suite.reference.end()) differs = r->second != line;
    if (!suite.png_all && !differs) return;
    // A failure here is not reported on its own; the PNG then cannot be written and is not
    // counted.
    std::error_code ignored;
    std::filesystem::create_directories(suite.png_dir, ignored);
    std::string file = suite.png_dir + "/" + name + "-" + std::to_string(s.width()) + "x" +
                       std::to_string(s.height()) + ".png";
    if (png_write(file, s.width(), s.height(), s.bits())) ++suite.pictures_written;
  }

  // Calls the click handler directly, with no test of the rectangle's bounds, so coordinates such
  // as INT_MAX reach the module. The structure lives only for the length of the call.
  int32_t click(int32_t x, int32_t y, uint32_t flags = MOUSE_LEFTSINGLE) {
    MOUSE_CLICK c = {x, y, gauge};
    return gauge->mouse_rects[2].action.function(&c, flags);
  }

  // Prints the fields together with the gaps between them, so a write to an unused byte shows as
  // well. The array pointer is reduced to host, moved or null because an address would differ from
  // run to run.
  std::string request_text() {
    const GPS_DATA_BLOCK& r = gps.request;
    std::string out = "size=" + hex_u64(r.size) + " code=" + hex_u64(r.request_code) + " position=" +
                      hex_bytes(&r.position, sizeof r.position) + " gap32=" + hex_bytes(r.unused32, 8) +
                      " speeds=" + hex_double(r.ground_speed) + "," + hex_double(r.heading) + "," +
                      hex_double(r.track) + " flag=" + hex_u64(r.request_flag) + " valid=" +
                      hex_u64(r.waypoint_valid) + " option=" + hex_u64(r.request_option) + " active=" +
                      hex_u64(r.active_waypoint) + " gap80=" + hex_bytes(r.unused80, sizeof r.unused80) +
                      " distance=" + hex_double(r.waypoint_distance) + " gap136=" +
                      hex_bytes(r.unused136, sizeof r.unused136) + " count=" + hex_u64(r.waypoint_count) +
                      " array=" + (r.waypoints == gps.request_plan ? "host" : set_or_null(r.waypoints));
    return out;
  }

  static std::string set_or_null(const void* p) { return p ? "moved" : "null"; }
};

// Whether a click's host calls hold its binding of one named variable,
// and what it found.
std::string binding_seen(const std::string& calls, const std::string& name) {
  // The closing parenthesis and equals sign are part of the search text, so looking for FS2002 GPS
  // DATA does not stop at FS2002 GPS DATA REQUEST.
  std::string call = "initialize_var_by_name(" + quoted(name.c_str()) + ")=";
  size_t at = calls.find(call);
  if (at == std::string::npos) return "MISSING";
  // The value runs to the next space. For the last call there is none, and the length becomes a
  // very large number that substr cuts to what remains.
  return calls.substr(at + call.size(), calls.find(' ', at + call.size()) - at - call.size());
}

// Every entry of the request array the module may have written, as bytes.
void trace_request_plan(SUITE& suite, const std::string& name, uint32_t entries) {
  // Stops at the 64 entries the array holds. Entries the module did not write print as bytes of
  // 0xA5.
  for (uint32_t i = 0; i < entries && i < 64; ++i)
    suite.trace.line("append " + name + " entry" + std::to_string(i) + " " +
                     hex_bytes(&gps.request_plan[i], sizeof(GPS_WAYPOINT)));
}

}  // namespace

// The order of the parts matters: the module binds the records once, so the cases without them
// must run first and cannot be repeated later. From then on each case resets the records, sets up
// its plan, acts, and traces the result with the host calls it caused.
void suite_flight_map(SUITE& suite) {
  MAP map(suite);
  CONFORMANCE_HOST& host = conformance_host();
  TRACE& t = suite.trace;
  t.line("gps record_size=" + std::to_string(sizeof(GPS_DATA_BLOCK)));

  // Before anything binds: the tooltip is neutral and binds nothing; a
  // host without the variables leaves both unbound.
  gps_reset();
  plan_spiral(3);
  // A ground speed that is not zero makes it visible if the tooltip reads the record before it is
  // bound.
  gps.data.ground_speed = 100;
  // The operands of + are not sequenced: each module call is made, and
  // its host calls taken, in statements of their own, before the line.
  host.take_calls();
  std::string tip = map.tooltip();
  t.line("unbound tooltip" + tip + " " + host.take_calls());
  map.scene("unbound", "no-variables", 230, 259);
  int32_t clicked = map.click(115, 130);
  std::string calls = host.take_calls();
  t.line("unbound click -> " + std::to_string(clicked) + " " + calls + " request " + map.request_text());
  // The click looks both records up by name; a host without them
  // answers null to each.
  t.line("unbound click binds-data=" + binding_seen(calls, "FS2002 GPS DATA") +
         " binds-request=" + binding_seen(calls, "FS2002 GPS DATA REQUEST"));
  // The data record alone: pre-draw binds it, the click finds no request.
  host.named["FS2002 GPS DATA"] = &gps.data;
  // Sends a notification other than pre-draw first, to show whether that alone looks up the name
  // that has just become available.
  map.scene("unbound", "data-only-other-service", 230, 259, 11);
  map.scene("unbound", "data-only", 230, 259);
  // The scale factors belong to the gauge and outlast gps_reset, so each part that clicks from
  // here on sets them again.
  map.gauge->x_adjust = map.gauge->y_adjust = 1.0f;
  clicked = map.click(115, 130);
  calls = host.take_calls();
  t.line("unbound data-only click -> " + std::to_string(clicked) + " " + calls + " request " + map.request_text());
  // Named only after the click above, which therefore had no request record to write.
  host.named["FS2002 GPS DATA REQUEST"] = &gps.request;
  map.scene("bound", "both-named", 230, 259);
  tip = map.tooltip();
  t.line("bound tooltip" + tip + " " + host.take_calls());

  // Pre-draw scenes on both surface sizes.
  struct SCENE {
    const char* name;
    std::function<void()> setup;
  };
  // The counts 31, 32 and 33 stand on either side of a limit. The active indexes take the first
  // entry, the last, one past the end (5 of 5) and all ones, which is -1 if read as signed.
  const SCENE scenes[] = {
      {"empty-plan", [] { plan_spiral(0); }},
      {"one-entry", [] { plan_spiral(1); }},
      {"two-entries", [] { plan_spiral(2); }},
      {"31-entries", [] { plan_spiral(31); }},
      {"32-entries", [] { plan_spiral(32); }},
      {"33-entries", [] { plan_spiral(33); }},
      {"active-first", [] { plan_spiral(5); gps.data.active_waypoint = 0; }},
      {"active-last", [] { plan_spiral(5); gps.data.active_waypoint = 4; }},
      {"active-at-count", [] { plan_spiral(5); gps.data.active_waypoint = 5; }},
      {"active-all-ones", [] { plan_spiral(5); gps.data.active_waypoint = 0xFFFFFFFF; }},
      {"kinds-64-0-64", [] {
         gps.data_plan[0] = waypoint_at(8000, 5000, "A");
         // A kind of 0 in the middle tests both the leg into such an entry and the leg out of it,
         // while it is also the active one.
         gps.data_plan[1] = waypoint_at(-9000, 2000, "B", 0);
         gps.data_plan[2] = waypoint_at(3000, -7000, "C");
         gps.data.waypoint_count = 3;
         gps.data.active_waypoint = 1;
       }},
      {"kinds-0-64-64", [] {
         gps.data_plan[0] = waypoint_at(8000, 5000, "A", 0);
         gps.data_plan[1] = waypoint_at(-9000, 2000, "B");
         gps.data_plan[2] = waypoint_at(3000, -7000, "C");
         gps.data.waypoint_count = 3;
         gps.data.active_waypoint = 2;
       }},
      {"kinds-odd", [] {
         plan_spiral(6);
         // 63 and 65 are the neighbours of 64, 0x40 is 64 itself, and 0x40000040 shares its low
         // bits. Together they tell a comparison of the whole word from a test of one bit or byte.
         const uint32_t kinds[] = {63, 65, 0x40, 0x40000040, 0xFFFFFFFF, 1};
         for (int i = 0; i < 6; ++i) gps.data_plan[i].kind = kinds[i];
       }},
      {"null-array", [] { plan_spiral(5); gps.data.waypoints = nullptr; }},
      {"invalid-waypoint-still-drawn", [] { plan_spiral(4); gps.data.waypoint_valid = 0; gps.data.active_waypoint = 2; }},
      {"heading-east", [] { plan_spiral(9); gps.data.heading = HALF_PI; }},
      {"heading-south", [] { plan_spiral(9); gps.data.heading = PI; }},
      {"heading-minus-quarter", [] { plan_spiral(9); gps.data.heading = -PI / 4; }},
      {"heading-100", [] { plan_spiral(9); gps.data.heading = 100.0; }},
      {"heading-1e22", [] { plan_spiral(9); gps.data.heading = 1e22; }},
      {"heading-nan", [] { plan_spiral(9); gps.data.heading = NaN; }},
      {"heading-inf", [] { plan_spiral(9); gps.data.heading = INF; }},
      {"far-north-south", [] {
         // The first waypoint lies exactly under the aircraft, at distance zero, and the others
         // 3000 km away, far outside the picture.
         gps.data_plan[0] = waypoint_at(0, 0, "HERE");
         gps.data_plan[1] = waypoint_at(3000000, 0, "FAR");
         gps.data_plan[2] = waypoint_at(-3000000, 400000, "FAR2");
         gps.data.waypoint_count = 3;
       }},
      {"lat-word-extremes", [] {
         gps.data_plan[0] = waypoint_at(1000, 1000, "A");
         // These are the ends of the signed range. Taking the aircraft's positive latitude from
         // INT64_MIN does not fit in 64 bits, so the difference wraps.
         gps.data_plan[0].position.lat = INT64_MAX;
         gps.data_plan[1] = waypoint_at(1000, 1000, "B");
         gps.data_plan[1].position.lat = INT64_MIN;
         gps.data_plan[2] = waypoint_at(-2000, 3000, "C");
         gps.data.waypoint_count = 3;
       }},
      {"across-the-antimeridian", [] {
         // 2^63 is half a circle. The aircraft is 4 km short of it and the first waypoint 5 km
         // beyond: 9 km apart by wrapping subtraction, but at opposite ends of the range if the
         // words are compared as signed. The second waypoint is 5 km the other way.
         gps.data.position.lon = (uint64_t{1} << 63) - 4 * LON_KM;
         gps.data.position.lat = 0;
         gps.data_plan[0] = waypoint_at(0, 0, "W");
         // waypoint_at is used for the kind, ident and marker bytes; its position is replaced here
         // because the aircraft has moved.
         gps.data_plan[0].position = {0, (uint64_t{1} << 63) + 5 * LON_KM, 0};
         gps.data_plan[1] = waypoint_at(0, 0, "E");
         gps.data_plan[1].position = {-3000 * METRE, (uint64_t{1} << 63) - 9 * LON_KM, 0};
         gps.data.waypoint_count = 2;
       }},
      {"near-the-pole", [] {
         // Close to a quarter of the meridian, where the cosine of the latitude nears zero and a
         // step of longitude covers almost no ground. The waypoints lie 1000 m to either side in
         // latitude.
         gps.data.position.lat = 10001000 * METRE;
         gps.data_plan[0] = waypoint_at(0, 0, "P");
         gps.data_plan[0].position = {10000000 * METRE, AIRCRAFT_LON + 2 * LON_KM, 0};
         gps.data_plan[1] = waypoint_at(0, 0, "Q");
         gps.data_plan[1].position = {10002000 * METRE, AIRCRAFT_LON - 3 * LON_KM, 0};
         gps.data.waypoint_count = 2;
       }},
      {"low-bits-ignored", [] {
         plan_spiral(4);
         for (int i = 0; i < 4; ++i) {
           // Setting the low 16 bits moves a latitude by at most 65535 / 2^32 of a metre, about 15
           // micrometres, far less than a pixel.
           gps.data_plan[i].position.lat |= 0xFFFF;
           gps.data_plan[i].position.lon |= 0xFFFF;
         }
         gps.data.position.lat |= 0x7FFF;
       }},
  };
  for (const SCENE& scene : scenes)
    for (auto [w, h] : {std::pair{230, 259}, std::pair{460, 518}}) {
      // Each size starts from a fresh record and runs the setup again, as a setup assumes the
      // state gps_reset leaves. The second size is exactly twice the first.
      gps_reset();
      scene.setup();
      map.scene("map", scene.name, w, h);
    }
  // Notifications other than pre-draw, and surfaces without a context.
  for (int32_t service : {0, 1, 9, 11, -10, INT_MAX, INT_MIN}) {
    // 9 and 11 are the neighbours of 10, the pre-draw number that scene() sends by default. A
    // surface left alone keeps the hash of a plain UNTOUCHED fill.
    gps_reset();
    plan_spiral(3);
    map.scene("map", "service-" + std::to_string(service), 230, 259, service);
  }
  // Takes in a single pixel, about half size, one pixel more each way, and three times 230 by 259.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{115, 130}, std::pair{231, 260}, std::pair{690, 777}}) {
    gps_reset();
    plan_spiral(7);
    map.scene("map", "odd-size", w, h);
  }
  {
    gps_reset();
    plan_spiral(3);
    map.detach();
    // The bit is set once for all three callbacks, so if one of them clears it, the later lines
    // show it cleared too.
    map.surface->header.image_flags |= IMAGE_HOST_STATE;
    map.gauge->callback(map.gauge, 10, 0);
    t.line("map no-surface flags=" + hex_u64(map.surface->header.image_flags) + " " + host.take_calls());
    MAP_SURFACE s(230, 259);
    s.attach(map.surface);
    // attach() sets both handles, then one is removed, so the module meets a missing context and a
    // missing image separately.
    map.surface->hdc = nullptr;
    map.gauge->callback(map.gauge, 10, 0);
    t.line("map no-hdc flags=" + hex_u64(map.surface->header.image_flags) + " " + host.take_calls());
    s.attach(map.surface);
    map.surface->image = nullptr;
    map.gauge->callback(map.gauge, 10, 0);
    t.line("map no-image flags=" + hex_u64(map.surface->header.image_flags) + " " + host.take_calls());
    map.surface->header.image_flags &= ~IMAGE_HOST_STATE;
    // Must come before the block ends, as s is destroyed there.
    map.detach();
  }

  // The size test: the builds differ here and only here.
  for (uint32_t size : {0u, 1u, 175u, 176u, 177u, 183u, 184u, 185u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    gps_reset();
    plan_spiral(3);
    gps.data.size = size;
    gps.data.ground_speed = 100;
    gps.data.waypoint_valid = 1;
    gps.data.waypoint_distance = 1852;
    gps.data.active_waypoint = 1;
    MAP_SURFACE s(230, 259);
    s.fill(UNTOUCHED);
    s.attach(map.surface);
    map.gauge->callback(map.gauge, 10, 0);
    uint64_t hash = s.hash();
    // The drawing is finished and hashed by now; the tooltip and the click below read the records,
    // not the surface.
    map.detach();
    std::string tip = map.tooltip();
    // The record holds a ground speed of 100, so a tooltip that begins with zero means the module
    // refused the record.
    bool usable = tip.find(" 0x0p+0") != 0;  // the first insert: ground speed
    map.gauge->x_adjust = map.gauge->y_adjust = 1.0f;
    int32_t clicked = map.click(150, 100);
    t.line("gps.size_test size=" + std::to_string(size) + " usable=" + (usable ? "1" : "0") + " hash=" +
           hex_u64(hash) + " tooltip" + tip + " click=" + std::to_string(clicked) + " request_count=" +
           hex_u64(gps.request.waypoint_count) + " " + host.take_calls());
  }

  // The tooltip over the values a record may hold.
  const double values[] = {0, -0.0, 1, 100, 1852, HALF_PI, -PI, 1e300, -1e300, INF, -INF, NaN, 5e-324, 2147483648.0};
  for (double v : values)
    for (uint32_t valid : {0u, 1u, 0x80000000u}) {
      // 14 values by three validity words. 0x80000000 is not zero but its low bytes are, which
      // tells a test of the whole word from a test of one byte; 5e-324 is the smallest double
      // above zero, and 2147483648 is one more than a signed 32-bit integer holds.
      gps_reset();
      plan_spiral(3);
      gps.data.ground_speed = v;
      gps.data.track = v;
      gps.data.waypoint_distance = v;
      gps.data.waypoint_valid = valid;
      gps.data.active_waypoint = 2;
      std::string shown = map.tooltip();
      t.line("tooltip value=" + hex_double(v) + " valid=" + hex_u64(valid) + shown + " " + host.take_calls());
    }
  const struct {
    const char* name;
    std::function<void()> setup;
  } names[] = {
      {"active-inside", [] { gps.data.active_waypoint = 1; }},
      {"active-at-count", [] { gps.data.active_waypoint = 3; }},
      {"active-all-ones", [] { gps.data.active_waypoint = 0xFFFFFFFF; }},
      {"active-kind-0", [] { gps.data.active_waypoint = 1; gps.data_plan[1].kind = 0; }},
      {"active-kind-65", [] { gps.data.active_waypoint = 1; gps.data_plan[1].kind = 65; }},
      {"null-array", [] { gps.data.active_waypoint = 1; gps.data.waypoints = nullptr; }},
      {"seven-letters", [] { gps.data.active_waypoint = 0; std::strcpy(gps.data_plan[0].ident, "ABCDEFG"); }},
      {"empty-ident", [] { gps.data.active_waypoint = 2; gps.data_plan[2].ident[0] = 0; }},
      {"not-valid", [] { gps.data.active_waypoint = 1; gps.data.waypoint_valid = 0; }},
  };
  for (const auto& n : names) {
    gps_reset();
    plan_spiral(3);
    gps.data.waypoint_valid = 1;
    gps.data.waypoint_distance = 1852;
    // Runs after the defaults above, so a case such as not-valid can override them.
    n.setup();
    std::string shown = map.tooltip();
    t.line("tooltip " + std::string(n.name) + shown + " " + host.take_calls());
  }

  // Click-append: the request record after each click, every byte of it
  // that the module may write.
  const struct {
    // One row per click: the plan's length, the two scale factors, the click point, the heading
    // and an optional last change. Centre and centre-twice-the-size aim at the same spot, since
    // 230 / 2 is 115 and 260 / 2 is 130.
    const char* name;
    uint32_t count;
    float adjust_x, adjust_y;
    int32_t x, y;
    double heading;
    std::function<void()> setup;
  } clicks[] = {
      {"count-0", 0, 1, 1, 150, 100, 0, nullptr},
      {"count-1", 1, 1, 1, 150, 100, 0, nullptr},
      {"count-2", 2, 1, 1, 150, 100, 0, nullptr},
      {"count-31", 31, 1, 1, 150, 100, 0, nullptr},
      {"count-32", 32, 1, 1, 150, 100, 0, nullptr},
      {"count-33", 33, 1, 1, 150, 100, 0, nullptr},
      {"centre", 3, 1, 1, 115, 130, 0, nullptr},
      {"centre-twice-the-size", 3, 2, 2, 230, 260, 0, nullptr},
      {"right-and-up", 3, 1, 1, 135, 110, 0, nullptr},
      {"heading-east", 3, 1, 1, 115, 125, HALF_PI, nullptr},
      {"heading-quarter", 3, 1, 1, 115, 125, PI / 4, nullptr},
      {"heading-third", 3, 1.5f, 1.25f, 40, 300, PI / 3, nullptr},
      {"heading-nan", 3, 1, 1, 140, 90, NaN, nullptr},
      {"heading-1e22", 3, 1, 1, 140, 90, 1e22, nullptr},
      {"adjust-zero", 3, 0, 0, 140, 90, 0, nullptr},
      {"adjust-tiny", 3, 1e-30f, 1e-30f, 140, 90, 0.5, nullptr},
      {"click-extremes", 3, 1, 1, INT_MAX, INT_MIN, 0.25, nullptr},
      {"altitude-hostile", 3, 1, 1, 140, 90, 0, [] { gps.data_plan[2].altitude = 1e300; }},
      {"altitude-nan", 3, 1, 1, 140, 90, 0, [] { gps.data_plan[2].altitude = NaN; }},
      {"altitude-negative", 3, 1, 1, 140, 90, 0, [] { gps.data_plan[2].altitude = -431.75; }},
      {"near-the-pole", 3, 1, 1, 140, 90, 0, [] { gps.data.position.lat = 10001749 * METRE; }},
      {"data-unusable", 3, 1, 1, 140, 90, 0, [] { gps.data.size = sizeof(GPS_DATA_BLOCK) - 1; }},
      {"data-array-null", 3, 1, 1, 140, 90, 0, [] { gps.data.waypoints = nullptr; }},
      {"request-array-null", 3, 1, 1, 140, 90, 0, [] { gps.request.waypoints = nullptr; }},
  };
  for (const auto& c : clicks)
    for (uint32_t flags : {MOUSE_LEFTSINGLE, 0u}) {
      gps_reset();
      plan_spiral(c.count);
      gps.data.heading = c.heading;
      gps.data.active_waypoint = 1;
      gps.data.ground_speed = 77;
      // Comes last among the record's settings so that it can spoil one of them. Rows with nullptr
      // hold an empty function, which must not be called.
      if (c.setup) c.setup();
      map.gauge->x_adjust = c.adjust_x;
      map.gauge->y_adjust = c.adjust_y;
      host.take_calls();
      std::string name = std::string(c.name) + (flags ? "" : "-flags-0");
      int32_t result = map.click(c.x, c.y, flags);
      std::string calls_made = host.take_calls();
      t.line("append " + name + " -> " + std::to_string(result) + " " + calls_made + " request " +
             map.request_text());
      // 34 entries cover index 33, where a click on the plan of 33 would append if no limit
      // stopped it.
      trace_request_plan(suite, name, 34);
      // Judged by one field: request_code is zero after the reset and no setup touches it, so
      // another value means that the click wrote a request into the data record.
      t.line("append " + name + " data-unchanged=" + (gps.data.request_code == 0 ? "yes" : "no"));
    }
  // Headings round the circle and far beyond it, where C libraries part in
  // the last bit of a sine: the clicked position carries every bit of the
  // turn, the picture only what survives truncation to pixels.
  std::vector<double> headings;
  // The step 0.0546875 is 7/128, exact in binary, and the small extra term fills the low bits of
  // the mantissa. The headings run from -7 to about 6.95, a little more than a full turn each way.
  for (int k = 0; k < 256; ++k) headings.push_back(-7.0 + k * 0.0546875 + k * 1e-9);
  for (double h : {1e6, 1e10, 4.5e15, 1e22, 3.14e100, 1e300, -1e300, 1.7976931348623157e308, 5e-324, -0.0})
    headings.push_back(h);
  for (double h : headings) {
    gps_reset();
    plan_spiral(3);
    gps.data.heading = h;
    map.gauge->x_adjust = map.gauge->y_adjust = 1.0f;
    map.click(140, 90);
    // Three entries are in the plan, so the new one lands at index 3. If the click added nothing,
    // the line shows 0xA5 bytes.
    const GPS_WAYPOINT& added = gps.request_plan[3];
    t.line("append heading " + hex_double(h) + " lat=" + hex_u64(static_cast<uint64_t>(added.position.lat)) +
           " lon=" + hex_u64(added.position.lon) + " " + host.take_calls());
  }
  // Every fourth heading is drawn, 67 of the 266, among them 1e6, 3.14e100 and 5e-324 from the
  // extreme ones.
  for (size_t k = 0; k < headings.size(); k += 4) {
    gps_reset();
    plan_spiral(12);
    gps.data.heading = headings[k];
    map.scene("map", "heading-" + hex_double(headings[k]), 230, 259);
  }

  // A second click before the host takes the first plan: rebuilt from the
  // data record, so only the second entry is new.
  gps_reset();
  plan_spiral(4);
  map.gauge->x_adjust = map.gauge->y_adjust = 1.0f;
  map.click(150, 100);
  // No reset in between. If the plan is rebuilt, this click replaces the first one at index 4; if
  // it were added to the request, it would appear at index 5, so six entries are traced.
  map.click(60, 200);
  std::string second_calls = host.take_calls();
  t.line("append second-click request " + map.request_text() + " " + second_calls);
  trace_request_plan(suite, "second-click", 6);
  // gps_reset does not cover these, and the gauge outlives this function, so they are put to zero
  // by hand.
  map.gauge->x_adjust = map.gauge->y_adjust = 0;
}
