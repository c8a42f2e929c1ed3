// What a host pays for the module each frame: every value callback, a whole
// frame of them, and the map's drawing, each beside an empty callback called
// through a function pointer, and the map's drawing beside a memset of its
// surface too. The table at the end gives each figure as a multiple of that
// baseline, and the map's as a multiple of the memset.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/core/gauge_surface.h"
#include "host/core/module_library.h"
#include "tests/support/element_callbacks.h"
#include "platform/win32.h"

namespace {

MODULE_LIBRARY& module() {
  static MODULE_LIBRARY library(TIVERON_MODULE_PATH);
  return library;
}

// A host that answers at once.
void GAUGE_CALL quiet_lookup(MODULE_VAR* var) {
  double v = 1;
  std::memcpy(var->value.bytes, &v, sizeof v);
}
GPS_DATA_BLOCK gps_data = {}, gps_request = {};
GPS_WAYPOINT data_plan[64];
void GAUGE_CALL quiet_named(MODULE_VAR* var, const char* name) {
  var->variable = std::strcmp(name, "FS2002 GPS DATA") == 0 ? &gps_data : &gps_request;
}
PANELS panels = {};

void install_host() {
  panels.lookup_var = quiet_lookup;
  panels.initialize_var_by_name = quiet_named;
  module().install_panels(&panels);
}

void set_token(MODULE_VAR& var, double v) { std::memcpy(var.value.bytes, &v, sizeof v); }

char string_buffer[16];

// Every element of every gauge, in draw order, named gauge[index].
template <typename VISIT>
void for_each_element(VISIT&& visit) {
  for (GAUGEHDR* const* g = module().linkage()->gauges; *g; ++g) {
    int index = 0;
    element_tree_each(*(*g)->elements, [&](ELEMENT_HEADER* e) {
      visit(std::string((*g)->name) + "[" + std::to_string(index++) + "]", e);
    });
  }
}

// Plausible flight values in every token, and the text buffer a host gives.
void prepare_elements() {
  for_each_element([](const std::string&, ELEMENT_HEADER* e) {
    switch (e->kind) {
      case ELEMENT_TYPE_NEEDLE: set_token(reinterpret_cast<ELEMENT_NEEDLE*>(e)->source, 1234.5); break;
      case ELEMENT_TYPE_STRING: {
        auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
        s->text = string_buffer;
        set_token(s->source[0], 0.08);
        break;
      }
      case ELEMENT_TYPE_SLIDER: set_token(reinterpret_cast<ELEMENT_SLIDER*>(e)->source_y, 12); break;
      case ELEMENT_TYPE_MOVING_IMAGE: set_token(reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e)->source_x, 123); break;
      case ELEMENT_TYPE_SPRITE: {
        auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
        set_token(s->source_y, 10);
        set_token(s->source_rotation, 29.92);
        break;
      }
      default: break;
    }
  });
}

// The baseline: an empty callback of the same shape, through a pointer the
// compiler cannot see through.
__attribute__((noinline)) double GAUGE_CALL empty_callback(ELEMENT_NEEDLE*) { return 0; }
NEEDLE_CALLBACK volatile baseline_pointer = empty_callback;

void BM_baseline(benchmark::State& state) {
  ELEMENT_NEEDLE needle = {};
  for (auto _ : state) benchmark::DoNotOptimize(baseline_pointer(&needle));
}

// One callback straight through its record's pointer, as a host calls it.
template <typename ELEMENT, typename CALLBACK>
void register_callback(const std::string& name, ELEMENT* e, CALLBACK ELEMENT::*field) {
  if (!(e->*field)) return;
  benchmark::RegisterBenchmark(("callback/" + name).c_str(), [e, field](benchmark::State& state) {
    CALLBACK volatile pointer = e->*field;
    for (auto _ : state) benchmark::DoNotOptimize(pointer(e));
  });
}

void register_callbacks() {
  for_each_element([](const std::string& name, ELEMENT_HEADER* e) {
    switch (e->kind) {
      case ELEMENT_TYPE_NEEDLE:
        register_callback(name, reinterpret_cast<ELEMENT_NEEDLE*>(e), &ELEMENT_NEEDLE::callback);
        break;
      case ELEMENT_TYPE_STRING:
        register_callback(name, reinterpret_cast<ELEMENT_STRING*>(e), &ELEMENT_STRING::callback);
        break;
      case ELEMENT_TYPE_SLIDER:
        register_callback(name + ".x", reinterpret_cast<ELEMENT_SLIDER*>(e), &ELEMENT_SLIDER::callback_x);
        register_callback(name + ".y", reinterpret_cast<ELEMENT_SLIDER*>(e), &ELEMENT_SLIDER::callback_y);
        break;
      case ELEMENT_TYPE_ICON:
        register_callback(name, reinterpret_cast<ELEMENT_ICON*>(e), &ELEMENT_ICON::callback);
        break;
      case ELEMENT_TYPE_MOVING_IMAGE:
        register_callback(name + ".x", reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e), &ELEMENT_MOVING_IMAGE::callback_x);
        register_callback(name + ".y", reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e), &ELEMENT_MOVING_IMAGE::callback_y);
        break;
      case ELEMENT_TYPE_SPRITE:
        register_callback(name + ".x", reinterpret_cast<ELEMENT_SPRITE*>(e), &ELEMENT_SPRITE::callback_x);
        register_callback(name + ".y", reinterpret_cast<ELEMENT_SPRITE*>(e), &ELEMENT_SPRITE::callback_y);
        register_callback(name + ".rotation", reinterpret_cast<ELEMENT_SPRITE*>(e), &ELEMENT_SPRITE::callback_rotation);
        break;
      default: break;
    }
  });
}

// Every callback of all twelve gauges once, walking the elements as a
// host's update does: one frame's worth.
void BM_frame(benchmark::State& state) {
  std::vector<ELEMENT_HEADER*> elements;
  for_each_element([&](const std::string&, ELEMENT_HEADER* e) { elements.push_back(e); });
  for (auto _ : state)
    for (ELEMENT_HEADER* e : elements) element_callbacks_call(e);
}

// The map's pre-draw with a 32-entry plan on a surface of the given size.
void BM_map_predraw(benchmark::State& state) {
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  GAUGEHDR* map = module().find_gauge("FlightMap");
  auto* surface = reinterpret_cast<ELEMENT_STATIC_IMAGE*>((*map->elements)->next[0]);
  GAUGE_SURFACE drawing(width, height);
  surface->hdc = drawing.hdc();
  surface->image = drawing.image();
  gps_data.size = sizeof gps_data;
  gps_data.waypoints = data_plan;
  gps_data.waypoint_count = 32;
  gps_data.active_waypoint = 5;
  gps_data.heading = 0.7;
  // A plan that winds across the whole map.
  for (int i = 0; i < 32; ++i) {
    data_plan[i].kind = 64;
    data_plan[i].position.lat = static_cast<int64_t>((i % 8 - 4) * 5000.0 * 4294967296.0);
    data_plan[i].position.lon = static_cast<uint64_t>(static_cast<int64_t>((i / 8 - 2) * 5000.0 / 40075000.0 * 18446744073709551616.0));
  }
  for (auto _ : state) map->callback(map, SERVICE_PRE_DRAW, 0);
  surface->hdc = nullptr;
  surface->image = nullptr;
}

// The floor of any pre-draw that paints every pixel: its surface filled
// with one byte, the same surface and size as above.
void BM_map_memset(benchmark::State& state) {
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  GAUGE_SURFACE drawing(width, height);
  for (auto _ : state) {
    std::memset(drawing.pixels(), 0, static_cast<size_t>(width) * height * 4);
    benchmark::ClobberMemory();
  }
}

// Prints each run beside the baseline, and the goals.
class RATIO_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, each benchmark stands by its median.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration ? !times_.count(run.run_name.str()) || run.repetitions <= 1
                                            : run.aggregate_name == "median")
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double baseline = times_["baseline"];
    if (baseline <= 0) return;
    std::printf("\n%-44s %10s %10s\n", "benchmark", "ns", "× baseline");
    for (const auto& [name, ns] : times_) std::printf("%-44s %10.1f %10.2f\n", name.c_str(), ns, ns / baseline);
    std::printf("\ngoals: each callback within 3× of the baseline; a frame of every callback under 300 ns;\n"
                "       the map's pre-draw at 230 × 259 with 32 waypoints under 20000 ns,\n"
                "       and under 2× a memset of its surface at each size:\n");
    for (const char* size : {"230/259", "460/518"}) {
      double draw = times_[std::string("map/predraw/") + size], fill = times_[std::string("map/memset/") + size];
      if (draw > 0 && fill > 0)
        std::printf("       %-8s pre-draw %8.1f ns, memset %8.1f ns: %.2f×, %s\n", size, draw, fill, draw / fill,
                    draw < 2 * fill ? "met" : "MISSED");
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  install_host();
  prepare_elements();
  benchmark::RegisterBenchmark("baseline", BM_baseline);
  register_callbacks();
  benchmark::RegisterBenchmark("frame/all callbacks", BM_frame);
  benchmark::RegisterBenchmark("map/predraw", BM_map_predraw)->Args({230, 259})->Args({460, 518});
  benchmark::RegisterBenchmark("map/memset", BM_map_memset)->Args({230, 259})->Args({460, 518});
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
