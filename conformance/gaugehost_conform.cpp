// gaugehost-conform: loads a gauge module exactly as the simulator does
// (the library, its Linkage and ImportTable, gaugehost's service table) and
// writes one canonical trace of everything a host can observe of it. The
// same source builds for Linux against the .so and for Windows against the
// DLL; trace-compare then sets the four traces side by side.
//
//   gaugehost-conform [--module LIBRARY] [--output FILE] [--reference FILE]
//                     [--png-dir DIR] [--png-all]
//
// With --reference, every map scene whose line differs from the reference
// trace's is also written as a PNG into the picture folder; --png-all writes
// every scene.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "conformance/conformance_host.h"
#include "conformance/conformance_suite.h"
#include "host/core/module_library.h"

namespace {

#if defined(_WIN32)
constexpr const char* DEFAULT_MODULE = sizeof(void*) == 8 ? "TIVERON_GAUGEx64.dll" : "TIVERON_GAUGE.dll";
#else
constexpr const char* DEFAULT_MODULE = sizeof(void*) == 8 ? "TIVERON_GAUGEx64.so" : "TIVERON_GAUGE.so";
#endif

void usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--module LIBRARY] [--output FILE] [--reference FILE] [--png-dir DIR] [--png-all]\n"
               "  --module     the gauge module to load (default %s)\n"
               "  --output     the trace to write (default gaugehost-conform.trace)\n"
               "  --reference  a trace to hold map scenes against; differing ones are written as PNG\n"
               "  --png-dir    where pictures go (default conform-png)\n"
               "  --png-all    write a picture of every map scene\n",
               program, DEFAULT_MODULE);
}

}  // namespace

int main(int argc, char** argv) {
  std::string module_path = DEFAULT_MODULE, output = "gaugehost-conform.trace", reference_path;
  std::string png_dir = "conform-png";
  bool png_all = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--module" && has_value)
      module_path = argv[++i];
    else if (arg == "--output" && has_value)
      output = argv[++i];
    else if (arg == "--reference" && has_value)
      reference_path = argv[++i];
    else if (arg == "--png-dir" && has_value)
      png_dir = argv[++i];
    else if (arg == "--png-all")
      png_all = true;
    else {
      usage(argv[0]);
      return 2;
    }
  }

  TRACE trace;
  std::map<std::string, std::string> reference;
  if (!reference_path.empty()) {
    std::vector<std::string> lines;
    std::string error;
    if (!trace_read(reference_path, &lines, &error)) {
      std::fprintf(stderr, "gaugehost-conform: %s\n", error.c_str());
      return 1;
    }
    // Map scenes are keyed by their first two words.
    for (const std::string& line : lines) {
      size_t first = line.find(' ');
      size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      if (second != std::string::npos) reference[line.substr(0, second)] = line;
    }
  }

  try {
    MODULE_LIBRARY module(module_path);
    SUITE suite{trace, module, module.linkage(), module.import_table(), png_dir, png_all, reference};
    trace.line("conformance pointer_bits=" + std::to_string(8 * sizeof(void*)));
    // What the module holds at load, before any host writes into it.
    suite_module_data(suite);
    suite_module_resources(suite);
    conformance_host().install(module);
    struct UNINSTALL {
      ~UNINSTALL() { conformance_host().uninstall(); }
    } uninstall_before_unloading;
    suite_gauge_routines(suite);
    suite_value_callbacks(suite);
    suite_mouse_functions(suite);
    suite_flight_map(suite);
    trace.line("conformance end");
    std::string error;
    if (!trace.write(output, &error)) {
      std::fprintf(stderr, "gaugehost-conform: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "gaugehost-conform: %s: %zu lines written to %s", module_path.c_str(),
                 trace.lines().size(), output.c_str());
    if (suite.pictures_written) std::fprintf(stderr, ", %d pictures in %s", suite.pictures_written, png_dir.c_str());
    std::fprintf(stderr, "\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaugehost-conform: %s\n", e.what());
    return 1;
  }
  return 0;
}
