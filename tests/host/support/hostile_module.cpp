// Gauge modules that get their records wrong in the ways that used to take
// a host down, one per build of this file (HOSTILE_CASE picks which): a
// list of elements without its NULL, a gauge table without its NULL,
// Linkage exported as a pointer, a string callback that writes past its
// buffer, a calibration count past its table's readable memory, a
// mouse-area list without its end, a gauge that kills its own process in
// flight, and one that stops answering; and one that is sound but carries
// link and header versions other than this host's. Then those that reach
// beyond their runner in flight: a child left holding the pipe, a signal
// to the runner's parent, a file written, a network opened, the sockets
// it holds written to, other processes looked for, and an exception
// thrown out of its update routine. Each is otherwise a good gauge of one
// 4 x 4 bitmap.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gauge_interface.h"
#include "tests/host/support/module_resource_section.h"

#define HOSTILE_EXPORT __attribute__((visibility("default")))

// The build names its case (HOSTILE_CASE=KILLED_IN_FLIGHT); the numbers
// only tell the cases apart, and a name not among them is refused.
#define CHILD_LIST_UNENDED 1
#define GAUGE_TABLE_UNENDED 2
#define LINKAGE_POINTER 3
#define STRING_OVERRUN 4
#define CALIBRATION_PAST_MEMORY 5
#define MOUSE_LIST_UNENDED 6
#define KILLED_IN_FLIGHT 7
#define STOPS_ANSWERING 8
#define OTHER_VERSIONS 9
#define FORKS_AND_IS_KILLED 10
#define SIGNALS_ITS_PARENT 11
#define WRITES_A_FILE 12
#define OPENS_A_NETWORK 13
#define WRITES_TO_ITS_SOCKETS 14
#define LOOKS_FOR_PROCESSES 15
#define THROWS_IN_FLIGHT 16
#if !defined(HOSTILE_CASE) || HOSTILE_CASE < CHILD_LIST_UNENDED || HOSTILE_CASE > THROWS_IN_FLIGHT
#error "HOSTILE_CASE names none of the cases"
#endif

namespace {

using FACE_BITMAP = TEST_BITMAP<4, 4>;

#pragma pack(push, 2)
struct HOSTILE_RESOURCES {
  RES_ENTRY_HEADER empty = RES_FILE_START;
  RES_ENTRY_HEADER face_header = res_bitmap_header<FACE_BITMAP>(10);
  FACE_BITMAP face;
};
#pragma pack(pop)

TEST_RESOURCE_SECTION const HOSTILE_RESOURCES hostile_resources = {};

// Pointer-sized values that point nowhere: what a reader past the end of
// a list finds.
constexpr uintptr_t NOWHERE = 0x10;

double GAUGE_CALL overrun_cb(ELEMENT_STRING* e) {
  std::memset(e->text, 'x', 100);  // shows 4 characters
  return 0;
}

int frames = 0;

// What the test gives the module to aim at, from the environment.
[[maybe_unused]] const char* target(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The processes this one can see, by their numbered folders in /proc.
[[maybe_unused]] int processes_seen() {
  int seen = 0;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) seen += std::isdigit(static_cast<unsigned char>(entry->d_name[0])) != 0;
    closedir(proc);
  }
  return seen;
}

void GAUGE_CALL in_flight_update() {
  if (++frames != 4) return;
#if HOSTILE_CASE == KILLED_IN_FLIGHT
  kill(getpid(), SIGKILL);
#elif HOSTILE_CASE == STOPS_ANSWERING
  for (;;) pause();
#elif HOSTILE_CASE == FORKS_AND_IS_KILLED
  // The child holds the runner's pipe and would outlive everything.
  if (fork() == 0) {
    prctl(PR_SET_NAME, "hostile-child");
    for (;;) pause();
  }
  kill(getpid(), SIGKILL);
#elif HOSTILE_CASE == SIGNALS_ITS_PARENT
  kill(getppid(), SIGKILL);
#elif HOSTILE_CASE == WRITES_A_FILE
  int file = open(target("HOSTILE_TARGET"), O_WRONLY | O_CREAT, 0644);
  if (file >= 0 && write(file, "written by the module\n", 22) < 0) {}
#elif HOSTILE_CASE == OPENS_A_NETWORK
  int net = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(std::atoi(target("HOSTILE_PORT"))));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (net >= 0 && connect(net, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && write(net, "REACHED", 7) < 0) {}
#elif HOSTILE_CASE == WRITES_TO_ITS_SOCKETS
  for (int fd = 3; fd < 1024; ++fd) {
    struct stat entry {};
    if (fstat(fd, &entry) == 0 && S_ISSOCK(entry.st_mode) && write(fd, "INJECTED BY THE MODULE", 22) < 0) {}
  }
#elif HOSTILE_CASE == LOOKS_FOR_PROCESSES
  // Its runner and what the module started; anything more is the world's.
  if (processes_seen() > 3) raise(SIGSEGV);
#elif HOSTILE_CASE == THROWS_IN_FLIGHT
  throw std::bad_alloc();
#endif
}

// A page that can be read, followed by one that cannot: whatever is put at
// the end of the first runs into the second.
[[maybe_unused]] uint8_t* page_before_a_hole() {
  long page = sysconf(_SC_PAGESIZE);
  void* two = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  mprotect(static_cast<uint8_t*>(two) + page, page, PROT_NONE);
  return static_cast<uint8_t*>(two) + page;  // the hole's start
}

}  // namespace

extern GAUGEHDR hostile_gauge;

namespace {

ELEMENT_STATIC_IMAGE face = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 10, .gauge = &hostile_gauge}};
[[maybe_unused]] ELEMENT_STATIC_IMAGE child = {.header = {.kind = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 10, .gauge = &hostile_gauge}};
[[maybe_unused]] ELEMENT_STRING text = {.header = {.kind = ELEMENT_TYPE_STRING, .gauge = &hostile_gauge},
                       .box_width = 4, .box_height = 4, .font_face = "Courier New", .characters = 4,
                       .callback = overrun_cb};
NONLINEARITY two_points[2] = {{{0, 0}, 0, 0}, {{3, 3}, 1, 0}};
[[maybe_unused]] ELEMENT_NEEDLE needle = {.header = {.kind = ELEMENT_TYPE_NEEDLE, .bitmap_id = 10, .gauge = &hostile_gauge},
                         .calibration = two_points, .calibration_points = 2};

struct UNENDED_LIST {
  ELEMENT_HEADER* const list[1];
  uintptr_t past[2];
};

#if HOSTILE_CASE == CHILD_LIST_UNENDED
const UNENDED_LIST children = {{&child.header}, {NOWHERE, NOWHERE}};
#elif HOSTILE_CASE == STRING_OVERRUN
ELEMENT_HEADER* const children[] = {&text.header, nullptr};
#elif HOSTILE_CASE == CALIBRATION_PAST_MEMORY
ELEMENT_HEADER* const children[] = {&needle.header, nullptr};
#else
ELEMENT_HEADER* const children[] = {&child.header, nullptr};
#endif

ELEMENT_HEADER* root = &face.header;

MOUSERECT whole_gauge[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END_PARENT},
    {.type = MOUSE_RECT_EOL},
};

void GAUGE_CALL hostile_init() {
  frames = 0;
#if HOSTILE_CASE == CALIBRATION_PAST_MEMORY
  // Ten points counted, two of them before the hole.
  auto* table = reinterpret_cast<NONLINEARITY*>(page_before_a_hole()) - 2;
  std::memcpy(table, two_points, sizeof two_points);
  needle.calibration = table;
  needle.calibration_points = 10;
#elif HOSTILE_CASE == MOUSE_LIST_UNENDED
  auto* list = reinterpret_cast<MOUSERECT*>(page_before_a_hole()) - 2;
  std::memcpy(list, whole_gauge, 2 * sizeof(MOUSERECT));  // no end entry
  hostile_gauge.mouse_rects = list;
#endif
}

}  // namespace

#if HOSTILE_CASE == OTHER_VERSIONS
constexpr uint32_t HEADER_VERSION = 700, LINK_VERSION = 0x800;
#else
constexpr uint32_t HEADER_VERSION = 800, LINK_VERSION = 0x900;
#endif

GAUGEHDR hostile_gauge = {.version = HEADER_VERSION, .name = "Hostile", .elements = &root, .update = in_flight_update,
                          .mouse_rects = whole_gauge};

namespace {

struct CHILDREN_SET {
  CHILDREN_SET() { face.header.next = reinterpret_cast<ELEMENT_HEADER* const*>(&children); }
} children_set;

using HOSTILE_LINKAGE = GAUGESLINKAGE_OF<1>;

constexpr HOSTILE_LINKAGE linkage_of(GAUGEHDR* last) {
  HOSTILE_LINKAGE linkage = {.module_id = 0x77, .module_init = hostile_init, .version = LINK_VERSION, .gauges = {}};
  linkage.gauges[0] = &hostile_gauge;
  linkage.gauges[1] = last;
  return linkage;
}

}  // namespace

extern "C" {
HOSTILE_EXPORT IMPORT_TABLE ImportTable = {.service = {.id = IMPORT_PANELS_ID, .panels = nullptr},
                                           .end = {.id = 0, .pointer = nullptr}};
#if HOSTILE_CASE == GAUGE_TABLE_UNENDED
// Every cell of the table holds a gauge, and past it lies what a reader
// must not follow.
struct UNENDED_LINKAGE {
  HOSTILE_LINKAGE linkage;
  uintptr_t past[4];
};
HOSTILE_EXPORT UNENDED_LINKAGE Linkage = [] {
  UNENDED_LINKAGE l = {linkage_of(&hostile_gauge), {NOWHERE, NOWHERE, NOWHERE, NOWHERE}};
  for (GAUGEHDR*& cell : l.linkage.gauges) cell = &hostile_gauge;
  return l;
}();
#elif HOSTILE_CASE == LINKAGE_POINTER
HOSTILE_LINKAGE real_linkage = linkage_of(nullptr);
HOSTILE_EXPORT HOSTILE_LINKAGE* Linkage = &real_linkage;
#else
HOSTILE_EXPORT HOSTILE_LINKAGE Linkage = linkage_of(nullptr);
#endif
}
