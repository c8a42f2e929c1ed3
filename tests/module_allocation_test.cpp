// The module allocates nothing: every entry point, run while allocations are
// counted, makes none. The host's side of this test allocates nothing
// either while counting.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tests/support/element_callbacks.h"
#include "tests/support/map_host.h"

namespace {

// Both are constant-initialized, so they are ready even for allocations made before any
// constructor has run.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Runs inside the allocator, so it must not allocate itself. Relaxed order is enough, as nothing
// but the count is shared.
void note_allocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own allocator reports to these hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {
void on_malloc(const volatile void*, size_t) { note_allocation(); }
void on_free(const volatile void*) {}
// Installed by a static initializer, so the hooks are in place before main. The call takes a pair,
// though frees are not counted.
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}  // namespace
#else
// Interposed for every library of the process, the module included.
extern "C" {
// glibc's own entry points. Forwarding to malloc by its public name would make the wrappers below
// call themselves.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

// Blocks still come from glibc's heap, which is why free needs no wrapper. The default operator
// new gets its memory through malloc, so it is counted too.
void* malloc(size_t size) {
  note_allocation();
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  note_allocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  note_allocation();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
// Failure is told by the returned error number, not by a null return as in the others.
int posix_memalign(void** out, size_t alignment, size_t size) {
  note_allocation();
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : 12;
}
}
#endif

namespace {

// A service table that answers without allocating.
int32_t GAUGE_CALL quiet_toggle(uint32_t) { return 1; }
void GAUGE_CALL quiet_list(ELEMENT_HEADER*) {}
void GAUGE_CALL quiet_install(ELEMENT_HEADER*, void*) {}
void GAUGE_CALL quiet_generate(ELEMENT_HEADER*, uint32_t) {}
void GAUGE_CALL quiet_event(uint32_t, uint32_t) {}
void GAUGE_CALL quiet_lookup(MODULE_VAR* var) { set_number(*var, 1); }
// Every name other than the data record's gets the request record.
void GAUGE_CALL quiet_named(MODULE_VAR* var, const char* name) {
  var->variable = std::strcmp(name, "FS2002 GPS DATA") == 0 ? &gps_records().data : &gps_records().request;
}

char text_buffer[16];

void run_every_entry_point() {
  for (GAUGEHDR* const* g = tiveron_module().linkage()->gauges; *g; ++g) {
    GAUGEHDR* gauge = *g;
    // The quiet install function hands out no text buffers, so each string element is pointed at
    // the shared one before its callback can write. What it holds is not looked at.
    element_tree_each(*gauge->elements, [](ELEMENT_HEADER* e) {
      if (e->kind == ELEMENT_TYPE_STRING) reinterpret_cast<ELEMENT_STRING*>(e)->text = text_buffer;
    });
    // Counting covers one gauge's calls at a time and is off while the next gauge's tree is walked
    // above.
    counting = true;
    gauge->query();
    gauge->install(nullptr);
    gauge->initialize();
    gauge->update();
    gauge->generate(1);
    gauge->draw();
    gauge->kill();
    element_tree_each(*gauge->elements, element_callbacks_call);
    // The list has no length; it must end with an EOL entry.
    for (const MOUSERECT* r = gauge->mouse_rects; r->type != MOUSE_RECT_EOL; ++r) {
      if (r->type == MOUSE_RECT_CHILD && r->action.function) {
        MOUSE_CLICK click = {120, 140, gauge};
        r->action.function(&click, MOUSE_LEFTSINGLE);
      }
      if (r->type == MOUSE_RECT_USER) {
        // For an entry of this type api_data points to an array of tooltip arguments and event_id
        // holds their number. Either callback of an argument may be null.
        auto* args = static_cast<const TOOLTIP_ARG*>(r->api_data);
        for (uint32_t k = 0; k < r->event_id; ++k) {
          if (args[k].number) args[k].number(0, 0, nullptr, nullptr, nullptr);
          if (args[k].text) args[k].text(0, 0, nullptr, nullptr, nullptr);
        }
      }
    }
    if (gauge->callback) gauge->callback(gauge, 10, 0);
    counting = false;
  }
  counting = true;
  tiveron_module().linkage()->module_init();
  tiveron_module().linkage()->module_deinit();
  counting = false;
}

TEST(ModuleAllocation, NoEntryPointAllocates) {
  // Static, so the table outlives this test body. Services not assigned below stay null.
  static PANELS panels = {};
  panels.element_list_query = quiet_list;
  panels.element_list_install = quiet_install;
  panels.element_list_initialize = quiet_list;
  panels.element_list_update = quiet_list;
  panels.element_list_generate = quiet_generate;
  panels.element_list_draw = quiet_list;
  panels.element_list_kill = quiet_list;
  panels.panel_window_toggle = quiet_toggle;
  panels.trigger_key_event = quiet_event;
  panels.initialize_var_by_name = quiet_named;
  panels.lookup_var = quiet_lookup;
  tiveron_module().install_panels(&panels);

  gps_records_clear();
  GPS_RECORDS& gps = gps_records();
  gps.data.waypoint_count = 32;
  // Lays the route out as a diagonal, from (0, -9000) to (27900, 12700).
  for (int i = 0; i < 32; ++i) gps.data_plan[i] = drawn_waypoint(i * 900.0, i * 700.0 - 9000);
  gps.data.waypoint_valid = 1;
  tiveron_module().find_gauge("FlightMap")->x_adjust = 1;
  tiveron_module().find_gauge("FlightMap")->y_adjust = 1;
  MAP_SURFACE surface(230, 259);
  surface.attach();

  // Allocations counted: calibration of the counter itself.
  counting = true;
  // One known allocation must be counted as exactly one; otherwise a count of 0 below would prove
  // nothing. The count is then cleared.
  void* probe = std::malloc(8);
  counting = false;
  std::free(probe);
  ASSERT_EQ(allocations.load(), 1) << "the allocation counter does not see allocations";
  allocations = 0;

  // The second round runs every entry point again after module_deinit, so it also covers the
  // module being started anew.
  run_every_entry_point();
  run_every_entry_point();
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(gps.request.waypoint_count, 32u) << "the click ran";
}

}  // namespace
