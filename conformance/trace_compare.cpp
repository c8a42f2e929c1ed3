// Sets the conformance traces of several builds side by side. They must be
// the same line for line, except where the builds must differ: the size of
// the host's GPS data record, 176 bytes in 32-bit builds and 184 in 64-bit
// ones, and so the size test, where a record of 176 to 183 bytes is usable
// in a 32-bit build only. Those lines are named here and checked against
// what each build must show.
//
//   trace-compare NAME=TRACE NAME=TRACE ...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conformance/trace_writer.h"

namespace {

struct BUILD {
  std::string name;
  std::vector<std::string> lines;
  int pointer_bits = 0;
};

uint32_t record_size(int pointer_bits) { return pointer_bits == 64 ? 184 : 176; }

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "gps.size_test size=N usable=U ..." → N and U.
bool size_test_fields(const std::string& line, uint32_t* size, int* usable) {
  return std::sscanf(line.c_str(), "gps.size_test size=%u usable=%d", size, usable) == 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s NAME=TRACE NAME=TRACE ...\n", argv[0]);
    return 2;
  }
  std::vector<BUILD> builds;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    BUILD b;
    b.name = eq == std::string::npos ? arg : arg.substr(0, eq);
    std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    std::string error;
    if (!trace_read(path, &b.lines, &error)) {
      std::printf("%s: %s (did its conformance run fail?)\n", b.name.c_str(), error.c_str());
      return 1;
    }
    if (b.lines.empty() || std::sscanf(b.lines[0].c_str(), "conformance pointer_bits=%d", &b.pointer_bits) != 1 ||
        b.lines.back() != "conformance end") {
      std::printf("%s: %s is not a whole conformance trace\n", b.name.c_str(), path.c_str());
      return 1;
    }
    builds.push_back(std::move(b));
  }

  int problems = 0;
  auto report = [&](const BUILD& a, const BUILD& b, size_t i, const char* why) {
    if (++problems > 20) return;
    std::printf("line %zu differs (%s):\n  %s: %s\n  %s: %s\n", i + 1, why, a.name.c_str(), a.lines[i].c_str(),
                b.name.c_str(), i < b.lines.size() ? b.lines[i].c_str() : "(no such line)");
  };
  const BUILD& first = builds[0];
  for (const BUILD& b : builds) {
    if (b.lines.size() != first.lines.size()) {
      std::printf("%s has %zu lines, %s %zu\n", first.name.c_str(), first.lines.size(), b.name.c_str(), b.lines.size());
      ++problems;
    }
    size_t count = std::min(b.lines.size(), first.lines.size());
    for (size_t i = 0; i < count; ++i) {
      const std::string& x = first.lines[i];
      const std::string& y = b.lines[i];
      bool same_width = b.pointer_bits == first.pointer_bits;
      if (starts_with(x, "conformance pointer_bits=")) continue;
      if (starts_with(x, "gps record_size=")) {
        // Each build must report its own size.
        for (const BUILD* build : {&first, &b}) {
          std::string expected = "gps record_size=" + std::to_string(record_size(build->pointer_bits));
          if (build->lines[i] != expected) report(first, b, i, "the GPS record size is not the build's");
        }
        continue;
      }
      uint32_t size_x, size_y;
      int usable_x, usable_y;
      if (size_test_fields(x, &size_x, &usable_x) && size_test_fields(y, &size_y, &usable_y)) {
        bool expect_x = size_x >= record_size(first.pointer_bits);
        bool expect_y = size_y >= record_size(b.pointer_bits);
        if (size_x != size_y || usable_x != expect_x || usable_y != expect_y)
          report(first, b, i, "the size test does not follow the build's record size");
        else if ((same_width || expect_x == expect_y) && x != y)
          report(first, b, i, "the size test");
        continue;
      }
      if (x != y) report(first, b, i, "the builds must agree");
    }
  }
  std::string names;
  for (const BUILD& b : builds) names += (names.empty() ? "" : ", ") + b.name + " (" + std::to_string(b.pointer_bits) + "-bit)";
  std::printf("%zu lines of %s compared\n", first.lines.size(), names.c_str());
  std::printf("allowed to differ: the GPS record size (176 in 32-bit builds, 184 in 64-bit builds) and the size "
              "test at 176 to 183 bytes, usable in 32-bit builds only\n");
  if (problems) {
    std::printf("%d differences%s\n", problems, problems > 20 ? " (the first 20 shown)" : "");
    return 1;
  }
  std::printf("the traces agree\n");
  return 0;
}
