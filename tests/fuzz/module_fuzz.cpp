// Arbitrary token values, host answers, clicks and GPS records for the
// module's routines, every gauge's seven routines, every callback, mouse
// function, the map's drawing and the click append.
// Whatever the bytes, nothing may fault, trip a sanitizer or run away.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "host/core/gauge_surface.h"
#include "module/linkage.h"
#include "tests/support/element_callbacks.h"
#include "platform/win32.h"

namespace {

FuzzedDataProvider* input;

// Mostly what a host answers (a small integer in an enumerated variable's
// low half, zero, an ordinary number), sometimes any bit pattern: the
// callbacks branch on exact integers that random bits never hit.
void fill_value(MODULE_VAR& var) {
  uint64_t bits = 0;
  switch (input->ConsumeIntegralInRange(0, 3)) {
    case 0:
      bits = input->ConsumeIntegral<uint64_t>();
      break;
    case 1:
      bits = static_cast<uint32_t>(input->ConsumeIntegralInRange<int32_t>(-2, 8));
      break;
    case 2: {
      double number = input->ConsumeFloatingPointInRange(-1e5, 1e5);
      std::memcpy(&bits, &number, sizeof bits);
      break;
    }
    default:
      break;  // zero
  }
  std::memcpy(var.value.bytes, &bits, sizeof bits);
}

double any_double() {
  uint64_t bits = input->ConsumeIntegral<uint64_t>();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

float any_float() {
  uint32_t bits = input->ConsumeIntegral<uint32_t>();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The host's side, answering from the input.
struct GPS_SIDE {
  GPS_DATA_BLOCK data;
  GPS_DATA_BLOCK request;
  GPS_WAYPOINT data_plan[64];
  GPS_WAYPOINT request_plan[64];
  bool offer_data, offer_request;
} gps;

void GAUGE_CALL host_list(ELEMENT_HEADER*) {}
void GAUGE_CALL host_install(ELEMENT_HEADER*, void*) {}
void GAUGE_CALL host_generate(ELEMENT_HEADER*, uint32_t) {}
int32_t GAUGE_CALL host_toggle(uint32_t) { return input->ConsumeIntegral<int32_t>(); }
void GAUGE_CALL host_event(uint32_t, uint32_t) {}
void GAUGE_CALL host_lookup(MODULE_VAR* var) { fill_value(*var); }
void GAUGE_CALL host_named(MODULE_VAR* var, const char* name) {
  bool data = std::strcmp(name, "FS2002 GPS DATA") == 0;
  bool offered = data ? gps.offer_data : gps.offer_request;
  var->variable = offered ? (data ? &gps.data : &gps.request) : nullptr;
}

PANELS panels = {};

void fill_record(GPS_DATA_BLOCK& r, GPS_WAYPOINT* plan) {
  std::memset(&r, 0, sizeof r);
  r.size = input->ConsumeBool() ? sizeof(GPS_DATA_BLOCK) + input->ConsumeIntegralInRange<int>(-1, 1)
                                : input->ConsumeIntegral<uint32_t>();
  r.position = {input->ConsumeIntegral<int64_t>(), input->ConsumeIntegral<uint64_t>(), 0};
  r.heading = input->ConsumeBool() ? input->ConsumeFloatingPointInRange(-7.0, 7.0) : any_double();
  r.ground_speed = any_double();
  r.track = any_double();
  r.waypoint_distance = any_double();
  r.waypoint_valid = input->ConsumeIntegral<uint32_t>();
  r.active_waypoint = input->ConsumeIntegralInRange<uint32_t>(0, 70);
  // A host's array holds the entries its count names; a null array may come
  // with any count.
  r.waypoints = input->ConsumeBool() ? plan : nullptr;
  r.waypoint_count = r.waypoints ? input->ConsumeIntegralInRange<uint32_t>(0, 64)
                                 : input->ConsumeIntegral<uint32_t>();
}

void fill_gps() {
  fill_record(gps.data, gps.data_plan);
  fill_record(gps.request, gps.request_plan);
  for (GPS_WAYPOINT& w : gps.data_plan) {
    w.kind = input->ConsumeBool() ? 64 : input->ConsumeIntegral<uint32_t>();
    // Mostly near the aircraft, sometimes anywhere on earth.
    bool near = input->ConsumeBool();
    int64_t lat = near ? input->ConsumeIntegralInRange<int64_t>(-(int64_t{1} << 48), int64_t{1} << 48)
                       : input->ConsumeIntegral<int64_t>();
    w.position.lat = static_cast<int64_t>(static_cast<uint64_t>(gps.data.position.lat) + static_cast<uint64_t>(lat));
    w.position.lon = gps.data.position.lon + (near ? input->ConsumeIntegralInRange<uint64_t>(0, uint64_t{1} << 44)
                                                   : input->ConsumeIntegral<uint64_t>());
    w.altitude = any_double();
    input->ConsumeData(w.ident, sizeof w.ident);
  }
  gps.offer_data = input->ConsumeBool();
  gps.offer_request = input->ConsumeBool();
}

char text_buffer[8];

void run_callbacks(ELEMENT_HEADER* e) {
  element_vars_each(e, fill_value);
  if (e->kind == ELEMENT_TYPE_STRING) element_as<ELEMENT_STRING>(e)->text = text_buffer;
  element_callbacks_call(e);
}

// The map's surface: a real device context whose size the image record may
// or may not tell truthfully.
void run_map(GAUGEHDR* gauge) {
  auto* surface = reinterpret_cast<ELEMENT_STATIC_IMAGE*>((*gauge->elements)->next[0]);
  int width = input->ConsumeIntegralInRange(1, 96), height = input->ConsumeIntegralInRange(1, 96);
  GAUGE_SURFACE drawing(width, height);
  IMAGE image = *drawing.image();
  if (!input->ConsumeBool()) image.width = input->ConsumeIntegral<uint32_t>();
  if (!input->ConsumeBool()) image.height = input->ConsumeIntegral<uint32_t>();
  surface->hdc = input->ConsumeBool() ? drawing.hdc() : nullptr;
  surface->image = input->ConsumeBool() ? &image : nullptr;
  gauge->callback(gauge, input->ConsumeBool() ? 10 : input->ConsumeIntegral<int32_t>(),
                  input->ConsumeIntegral<uint32_t>());
  surface->hdc = nullptr;
  surface->image = nullptr;
}

// The seven routines a host calls on a gauge, in any order and number,
// with any handle and phase.
void run_routines(GAUGEHDR* gauge) {
  for (int calls = input->ConsumeIntegralInRange(0, 8); calls > 0; --calls)
    switch (input->ConsumeIntegralInRange(0, 6)) {
      case 0: gauge->query(); break;
      case 1: gauge->install(reinterpret_cast<void*>(input->ConsumeIntegral<uintptr_t>())); break;
      case 2: gauge->initialize(); break;
      case 3: gauge->update(); break;
      case 4: gauge->generate(input->ConsumeIntegral<uint32_t>()); break;
      case 5: gauge->draw(); break;
      default: gauge->kill(); break;
    }
}

void run_mouse(GAUGEHDR* gauge) {
  gauge->x_adjust = input->ConsumeBool() ? any_float() : 1.0f;
  gauge->y_adjust = input->ConsumeBool() ? any_float() : 1.0f;
  for (const MOUSERECT* r = gauge->mouse_rects; r->type != MOUSE_RECT_EOL; ++r) {
    if (r->type == MOUSE_RECT_CHILD && r->action.function) {
      MOUSE_CLICK click = {input->ConsumeIntegral<int32_t>(), input->ConsumeIntegral<int32_t>(), gauge};
      r->action.function(&click, input->ConsumeIntegral<uint32_t>());
    }
    if (r->type == MOUSE_RECT_USER) {
      auto* args = static_cast<const TOOLTIP_ARG*>(r->api_data);
      for (uint32_t k = 0; k < r->event_id; ++k) {
        double d = any_double();
        if (args[k].number) args[k].number(d, 0, nullptr, nullptr, nullptr);
        if (args[k].text) args[k].text(d, 0, nullptr, nullptr, nullptr);
      }
    }
  }
  gauge->x_adjust = gauge->y_adjust = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  input = &provider;
  panels.element_list_query = host_list;
  panels.element_list_install = host_install;
  panels.element_list_initialize = host_list;
  panels.element_list_update = host_list;
  panels.element_list_generate = host_generate;
  panels.element_list_draw = host_list;
  panels.element_list_kill = host_list;
  panels.panel_window_toggle = host_toggle;
  panels.trigger_key_event = host_event;
  panels.initialize_var_by_name = host_named;
  panels.lookup_var = host_lookup;
  ImportTable.service.panels = &panels;

  fill_gps();
  if (Linkage.module_init) Linkage.module_init();
  for (GAUGEHDR* const* g = Linkage.gauges; *g; ++g) {
    run_routines(*g);
    element_tree_each(*(*g)->elements, run_callbacks);
    run_mouse(*g);
    if ((*g)->callback) run_map(*g);
  }
  if (Linkage.module_deinit) Linkage.module_deinit();
  return 0;
}
