// gaugehost-runner: runs one gauge module for gaugehost, which starts it
// with pipes on its standard input and output (runner_protocol.h). It
// needs no network and opens no file but the module.
//
//   gaugehost-runner-PLATFORM [--deadline-ms N]
//   gaugehost-runner-PLATFORM --version
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/core/build_version.h"
#include "host/runner/runner_io.h"
#include "host/runner/runner_messages.h"
#include "host/runner/runner_session.h"

int main(int argc, char** argv) {
  // Its build, for gaugehost --version to report beside its own.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("gaugehost-runner-%s%u %s\n", std::strcmp(runner_platform(), "windows") == 0 ? "win" : "linux",
                runner_pointer_bits(), build_version_text().c_str());
    return 0;
  }
  uint32_t deadline_ms = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--deadline-ms") == 0 && i + 1 < argc) {
      deadline_ms = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr,
                   "%s: runs a gauge module for gaugehost, over its standard input and output; "
                   "it is not for use by hand\n",
                   argv[0]);
      return 2;
    }
  }
  runner_io_start(deadline_ms);
  runner_io_write(wire_message(RUNNER_HELLO{.pointer_bits = runner_pointer_bits(), .platform = runner_platform()}));

  RUNNER_SESSION session;
  std::vector<uint8_t> request, reply;
  try {
    while (runner_io_read(request)) {
      runner_io_watch();
      bool more = session.handle(request, reply);
      runner_io_unwatch();
      if (!more) break;
      runner_io_write(reply);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gaugehost-runner: %s\n", e.what());
    return 2;
  }
  return 0;
}
