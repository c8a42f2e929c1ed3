// Input made to hurt: panels, scenarios, command lines, output paths and
// module files at the limits of their numbers and of the file system. Each
// gives one clear message and its exit status, or a correct result, and
// never a crash, a hang, a huge allocation or a wrong picture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "support/command_run.h"

namespace {

namespace fs = std::filesystem;

// --- A Windows image with nothing but a resource directory -------------

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Stores the low 16 bits of v, low byte first, as Windows images lay out their numbers; higher
  // bits are dropped. The vector must already reach at + 1, since the index is not checked.
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF), put16(b, at + 2, v >> 16);
}

// Where the section sits once loaded. It differs from the place in the file, so a reader has to
// translate: address 0x1000 + n is file byte 0x200 + n.
constexpr uint32_t RSRC_ADDRESS = 0x1000;
constexpr uint32_t RSRC_FILE_OFFSET = 0x200;
// The high bit of an entry's second word: set, the rest is the offset of a further table; clear,
// it is the offset of a data entry.
constexpr uint32_t SUBTABLE = 0x80000000;

// The resource section's bytes, built from offsets within it.
struct RSRC {
  // Each builder appends here and returns the offset of what it added. Offsets stay valid as the
  // vector grows, where pointers into it would not.
  std::vector<uint8_t> bytes;
  // A table of `declared` numbered entries, the first of them written.
  size_t table(uint32_t declared, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    // A table is a 16-byte header and then 8 bytes an entry. resize fills with zeros, so the
    // header fields not set below, such as the count of named entries, are 0.
    size_t at = bytes.size();
    bytes.resize(at + 16 + 8 * entries.size());
    // The count comes from `declared`, not from entries.size(), so a table can claim more entries
    // than it has.
    put16(bytes, at + 14, declared);
    for (size_t i = 0; i < entries.size(); ++i) {
      put32(bytes, at + 16 + 8 * i, entries[i].first);
      put32(bytes, at + 20 + 8 * i, entries[i].second);
    }
    // Callers reach entry i at this offset + 16 + 8 * i, which is what patch() expects.
    return at;
  }
  size_t data_entry(size_t data, uint32_t size) {
    size_t at = bytes.size();
    bytes.resize(at + 16);
    // A data entry holds a loaded address, unlike table entries, which hold offsets within the
    // section. Data at offset 0x40 is written as 0x1040.
    put32(bytes, at, static_cast<uint32_t>(RSRC_ADDRESS + data));
    put32(bytes, at + 4, size);
    return at;
  }
  size_t blob(size_t size) {
    size_t at = bytes.size();
    bytes.resize(at + size, 0x5A);
    return at;
  }
  // Takes the offset of the entry, not of its table, and overwrites the entry's second word. This
  // lets a table be written before the thing it points to exists; until then its target is 0.
  void patch(size_t entry_at, uint32_t target) { put32(bytes, entry_at + 4, target); }
};

// Wraps the section in the smallest set of headers that leads a reader to it. The headers end at
// byte 352 (0x44 + 20 + 224 + a 40-byte section header), below the 0x200 where the section starts,
// so the two never overlap.
std::vector<uint8_t> pe_file(const RSRC& rsrc) {
  std::vector<uint8_t> b(RSRC_FILE_OFFSET + rsrc.bytes.size(), 0);
  b[0] = 'M', b[1] = 'Z';
  // The word at 0x3C of the DOS header gives the offset of the PE signature.
  put32(b, 0x3C, 0x40);
  put32(b, 0x40, 0x00004550);  // "PE\0\0"
  size_t coff = 0x44, optional = coff + 20;
  // The machine type for 32-bit x86, which goes with the PE32 optional header below.
  put16(b, coff, 0x14C);
  put16(b, coff + 2, 1);       // one section
  put16(b, coff + 16, 224);    // optional header with 16 directories
  put16(b, optional, 0x10B);   // PE32
  put32(b, optional + 92, 16);
  // Directories are 8 bytes each, an address and a size, and start 96 bytes into a PE32 optional
  // header; resources are number 2.
  put32(b, optional + 96 + 8 * 2, RSRC_ADDRESS);  // the resource directory
  put32(b, optional + 96 + 8 * 2 + 4, static_cast<uint32_t>(rsrc.bytes.size()));
  size_t section = optional + 224;
  // The name field is 8 bytes; the three left unwritten stay zero as its padding.
  std::memcpy(&b[section], ".rsrc", 5);
  // Size in memory, address, size in the file and offset in the file. The two sizes are equal, so
  // each address in the section has a byte in the file.
  put32(b, section + 8, static_cast<uint32_t>(rsrc.bytes.size()));
  put32(b, section + 12, RSRC_ADDRESS);
  put32(b, section + 16, static_cast<uint32_t>(rsrc.bytes.size()));
  put32(b, section + 20, RSRC_FILE_OFFSET);
  std::copy(rsrc.bytes.begin(), rsrc.bytes.end(), b.begin() + RSRC_FILE_OFFSET);
  return b;
}

// Bitmaps 1 and 2 share one language table: the shape that, nested, turns
// a 97 KB file into an hour's work.
std::vector<uint8_t> pe_shared_table() {
  RSRC r;
  // The root lists resource types, and type 2 is bitmaps. Below it come a table of names and then
  // one of languages, three levels in all.
  size_t root = r.table(1, {{2, 0}});
  size_t names = r.table(2, {{1, 0}, {2, 0}});
  size_t languages = r.table(1, {{0x0409, 0}});
  size_t data = r.blob(8);
  // The first entry follows the 16-byte header, so root + 16 is the root's one entry.
  r.patch(root + 16, SUBTABLE | static_cast<uint32_t>(names));
  r.patch(names + 16, SUBTABLE | static_cast<uint32_t>(languages));
  // The second name's entry, 8 bytes after the first, gets the same target: both hold 0x80000038,
  // since the language table starts at byte 56.
  r.patch(names + 24, SUBTABLE | static_cast<uint32_t>(languages));
  // data_entry() has appended its 16 bytes before patch() runs; the patch is by offset, so that
  // growth does no harm.
  r.patch(languages + 16, static_cast<uint32_t>(r.data_entry(data, 8)));
  return pe_file(r);
}

// Three bitmaps of their own tables whose data entries all give the same
// 4 KB: copied three times, more than the file holds.
std::vector<uint8_t> pe_shared_bytes() {
  RSRC r;
  size_t root = r.table(1, {{2, 0}});
  size_t names = r.table(3, {{1, 0}, {2, 0}, {3, 0}});
  // One blob for three data entries. The whole file is 4792 bytes, while three copies would take
  // 12288.
  size_t data = r.blob(4096);
  r.patch(root + 16, SUBTABLE | static_cast<uint32_t>(names));
  for (size_t i = 0; i < 3; ++i) {
    // A new language table and data entry on each pass, so no table is shared and the bytes alone
    // are.
    size_t languages = r.table(1, {{0x0409, 0}});
    r.patch(names + 16 + 8 * i, SUBTABLE | static_cast<uint32_t>(languages));
    r.patch(languages + 16, static_cast<uint32_t>(r.data_entry(data, 4096)));
  }
  return pe_file(r);
}

// A table that claims 65535 entries.
std::vector<uint8_t> pe_too_many_entries() {
  RSRC r;
  size_t root = r.table(1, {{2, 0}});
  // Header without entries: 65535 of them would need 524280 bytes.
  size_t names = r.table(0xFFFF, {});
  // Room for two entries after the header, so the first reads stay inside the file and the claim
  // fails by its count or by the end of the section.
  r.blob(16);
  r.patch(root + 16, SUBTABLE | static_cast<uint32_t>(names));
  return pe_file(r);
}

std::string bytes_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, before a
  // program is given the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// --- The cases ----------------------------------------------------------

// WINDOWS_GAUGEHOST: gaugehost.exe, the Windows build, under Wine.
enum PROGRAM { GAUGEHOST, ARTWORK, WINDOWS_GAUGEHOST };

struct HOSTILE_CASE {
  const char* name;
  PROGRAM program;
  // Makes the case's fixtures in the directory; gives the arguments.
  std::function<std::string(const fs::path& dir)> arguments;
  const char* message;  // in the one line of stderr, or of stdout for status 0
  int status;
  // What must still hold afterwards; empty: nothing but the fixtures is left.
  std::function<void(const fs::path& dir)> after;
  // Shell words run before the program: limits, or what goes on beside it.
  const char* environment = "";
};

// GoogleTest finds this by its name when it prints a parameter; without it a failure would show
// the struct as raw bytes.
void PrintTo(const HOSTILE_CASE& c, std::ostream* out) { *out << c.name; }

const std::string TINY = std::string("--module ") + TINY_MODULE_PATH;

std::string panel(const fs::path& dir, const std::string& text) {
  file_write(dir / "panel.ini", text);
  return (dir / "panel.ini").string();
}

std::string tiny_panel(const fs::path& dir, const std::string& text) {
  return TINY + " --panel " + panel(dir, text) + " -o " + (dir / "out.png").string();
}

// Leaves out the subcommand, so callers put "render " in front and can add options such as --set
// behind.
std::string fine_to(const fs::path& target) { return TINY + " --gauge Fine -o " + target.string(); }

// A flight of one second.
std::string short_flight(const fs::path& dir) {
  file_write(dir / "short.json", std::string(R"({"keyframes": [)") + FLIGHT_START + R"(, {"t": 1, "altitude": 3000}]})");
  return (dir / "short.json").string();
}

// lstat looks at the entry itself, so a symbolic link counts as a link and never as the file it
// leads to. A missing entry gives false for any kind.
bool is_kind(const fs::path& path, mode_t kind) {
  struct stat entry {};
  return lstat(path.c_str(), &entry) == 0 && (entry.st_mode & S_IFMT) == kind;
}

const HOSTILE_CASE HOSTILE_CASES[] = {
    // Panels.
    {"window_at_int_max", GAUGEHOST,
     [](const fs::path& d) {
       // Adding the width of 100 to this position gives 2147483747, past the largest 32-bit int,
       // so an edge worked out in int would overflow.
       return "render " + tiny_panel(d, "[Window00]\nsize=100,100\nposition=2147483647,2147483647\n");
     },
     "panel.ini:2: window 0's left edge would be 2147483647 pixels on screen", 2},
    {"window_reaching_past_the_limit", GAUGEHOST,
     [](const fs::path& d) { return "render " + tiny_panel(d, "[Window00]\nsize=5000,100\nposition=5000,0\n"); },
     "window 0 would reach 10000, 100 on screen; the host draws panels of at most 8192 pixels a side", 2},
    {"window_too_wide_for_the_renderer", GAUGEHOST,
     [](const fs::path& d) { return "render " + tiny_panel(d, "[Window00]\nsize=40000,100\n"); },
     "panel.ini:2: window 0's width would be 40000 pixels on screen; the host draws from 0 to 8192", 2},
    {"window_at_the_limit_is_drawn", GAUGEHOST,
     [](const fs::path& d) { return "render " + tiny_panel(d, "[Window00]\nsize=8192,1\n"); },
     "(8192 x 1 pixels)", 0, [](const fs::path& d) { EXPECT_TRUE(is_kind(d / "out.png", S_IFREG)); }},
    {"window_a_pixel_past_the_limit", GAUGEHOST,
     [](const fs::path& d) { return "render " + tiny_panel(d, "[Window00]\nsize=1,8193\n"); },
     "window 0's height would be 8193 pixels", 2},
    {"window_doubled_past_the_limit_by_the_scale", GAUGEHOST,
     [](const fs::path& d) { return "render --scale 2 " + tiny_panel(d, "[Window00]\nsize=4100,100\n"); },
     "window 0's width would be 8200 pixels", 2},
    {"gauge_at_int_min", GAUGEHOST,
     [](const fs::path& d) {
       // The smallest 32-bit int, whose negation does not fit in an int.
       return "render " +
              tiny_panel(d, "[Window00]\nsize=100,100\ngauge00=gaugehost_test_tiny_module!Fine, -2147483648, 0, 10\n");
     },
     "panel.ini:3: gauge \"Fine\"'s left edge would be -2147483648 pixels on screen", 2},
    {"gauge_too_wide", GAUGEHOST,
     [](const fs::path& d) {
       return "render " +
              tiny_panel(d, "[Window00]\nsize=100,100\ngauge00=gaugehost_test_tiny_module!Fine, 0, 0, 30000\n");
     },
     "panel.ini:3: gauge \"Fine\"'s width would be 30000 pixels", 2},
    {"moving_map_whose_layer_is_too_tall", GAUGEHOST,
     [](const fs::path& d) {
       // The window's own 8000 pixels a side are within the limit of 8192, so the refusal has to
       // come from the height worked out for the gauge.
       return "render --panel " + panel(d, "[Window00]\nsize=8000,8000\ngauge00=TIVERON_GAUGE!FlightMap, 0, 0, 8000\n") +
              " -o " + (d / "out.png").string();
     },
     "panel.ini:3: gauge \"FlightMap\": its height would be", 2},
    {"module_root_element_at_int_max", GAUGEHOST,
     [](const fs::path& d) { return "render " + TINY + " --gauge Far -o " + (d / "out.png").string(); },
     "gauge \"Far\": its width would be 2147483651 pixels on screen", 2},
    {"panel_that_is_a_directory", GAUGEHOST,
     [](const fs::path& d) { return "render " + TINY + " --panel " + d.string() + " -o " + (d / "out.png").string(); },
     "is a directory, not a panel configuration", 2},
    // Scenarios.
    {"json_nested_64_deep_is_read", GAUGEHOST,
     [](const fs::path& d) {
       // Depth 64 is accepted by the reader: the complaint is that the root is an array, not an
       // object. The next case adds one level and gets the depth message instead.
       file_write(d / "deep.json", std::string(64, '[') + std::string(64, ']'));
       return "run --scenario " + (d / "deep.json").string() + " --out " + (d / "out").string();
     },
     "deep.json:1: must be an object", 2},
    {"json_nested_65_deep", GAUGEHOST,
     [](const fs::path& d) {
       file_write(d / "deep.json", std::string(65, '[') + std::string(65, ']'));
       return "run --scenario " + (d / "deep.json").string() + " --out " + (d / "out").string();
     },
     "deep.json:1: arrays and objects nested deeper than 64 levels", 2},
    {"json_nested_80000_deep", GAUGEHOST,
     [](const fs::path& d) {
       // Deep enough to exhaust the stack of a reader that recursed without a limit; the expected
       // message is the same as for depth 65.
       file_write(d / "deep.json", std::string(80000, '[') + std::string(80000, ']'));
       return "run --scenario " + (d / "deep.json").string() + " --out " + (d / "out").string();
     },
     "deep.json:1: arrays and objects nested deeper than 64 levels", 2},
    {"click_at_1e300", GAUGEHOST,
     [](const fs::path& d) {
       file_write(d / "far.json",
                  "{\"keyframes\": [{\"t\": 0, \"position\": {\"lat\": 47.6, \"lon\": -122.3}, \"heading\": 30,"
                  " \"altitude\": 3000, \"speed\": 110}],\n \"clicks\": [{\"t\": 0, \"at\": [1e300, 5]}]}");
       return "run --scenario " + (d / "far.json").string() + " --out " + (d / "out").string();
     },
     "far.json:2: click 1: \"at\" lies a million pixels away", 2},
    // Command lines.
    {"denormal_token_value_is_a_number", GAUGEHOST,
     [](const fs::path& d) { return "render " + fine_to(d / "out.png") + " --set 74=4.9e-324"; }, "wrote", 0,
     [](const fs::path& d) { EXPECT_TRUE(is_kind(d / "out.png", S_IFREG)); }},
    {"token_value_past_the_largest_double", GAUGEHOST,
     [](const fs::path& d) { return "render " + fine_to(d / "out.png") + " --set 74=1e999"; },
     "the value \"1e999\" is not a number", 2},
    // Output paths.
    {"fifo_no_program_reads", GAUGEHOST,
     [](const fs::path& d) {
       // Opening a pipe for writing normally waits for a reader. Nobody reads this one, so the
       // program has to notice that instead of hanging.
       mkfifo((d / "pipe").c_str(), 0600);
       return "render " + fine_to(d / "pipe");
     },
     "pipe: cannot write the picture: no program is reading the pipe", 2,
     [](const fs::path& d) { EXPECT_TRUE(is_kind(d / "pipe", S_IFIFO)) << "the pipe was replaced"; }},
    {"symbolic_link_to_nothing", GAUGEHOST,
     [](const fs::path& d) {
       // The target is never created. Had the program written through the link, nothing.png would
       // show up as left behind.
       fs::create_symlink(d / "nothing.png", d / "link.png");
       return "render " + fine_to(d / "link.png");
     },
     "link.png: cannot write the picture: it is a symbolic link to nothing", 2,
     [](const fs::path& d) { EXPECT_TRUE(is_kind(d / "link.png", S_IFLNK)) << "the link was replaced"; }},
    {"symbolic_link_to_a_picture_keeps_the_link", GAUGEHOST,
     [](const fs::path& d) {
       file_write(d / "old.png", "old");
       fs::create_symlink(d / "old.png", d / "link.png");
       return "render " + fine_to(d / "link.png");
     },
     "wrote", 0,
     [](const fs::path& d) {
       EXPECT_TRUE(is_kind(d / "link.png", S_IFLNK)) << "the link was replaced";
       // A PNG starts with the byte 0x89 and then these three letters. The old text would give
       // "ld" here, so this shows that the picture went through the link.
       EXPECT_EQ(file_read(d / "old.png").substr(1, 3), "PNG");
     }},
    {"read_only_picture", GAUGEHOST,
     [](const fs::path& d) {
       file_write(d / "kept.png", "mine");
       // Replacing a file by renaming needs write permission on the directory, not on the file, so
       // this mode alone would not stop it. TearDown can delete the file for the same reason.
       chmod((d / "kept.png").c_str(), 0444);
       return "render " + fine_to(d / "kept.png");
     },
     "kept.png: cannot write the picture: it is read-only, so it is not replaced", 2,
     [](const fs::path& d) { EXPECT_EQ(file_read(d / "kept.png"), "mine"); }},
    {"directory_as_the_picture", GAUGEHOST, [](const fs::path& d) { return "render " + fine_to(d); },
     "cannot write the picture: it is a directory", 2},
    // Runs.
    {"earlier_run_with_a_file_of_the_users", GAUGEHOST,
     [](const fs::path& d) {
       fs::create_directories(d / "out" / "frames");
       file_write(d / "out" / ".gaugehost-run", "written by gaugehost run\nframes\nframes/frame-00000.png\n");
       file_write(d / "out" / "frames" / "frame-00000.png", "a frame");
       file_write(d / "out" / "frames" / "notes.txt", "mine");
       return "run --fps 1 --out " + (d / "out").string();
     },
     "holds frames/notes.txt, which no gaugehost run wrote", 2,
     [](const fs::path& d) { EXPECT_EQ(file_read(d / "out" / "frames" / "notes.txt"), "mine"); }},
    {"out_with_a_trailing_slash_names_the_folder", GAUGEHOST,
     [](const fs::path& d) { return "run --fps 1 --scenario " + short_flight(d) + " --out " + (d / "out").string() + "/"; },
     "flew 1.0 s", 0, [](const fs::path& d) { EXPECT_TRUE(fs::exists(d / "out" / "index.html")); }},
    // The disk fills once the run has made its staging folder: a file
    // larger than 512 bytes cannot be written. The message names the file
    // as it would have been in --out, whichever frame came first.
    {"disk_full_as_the_run_writes", GAUGEHOST,
     [](const fs::path& d) { return "run --fps 1 --scenario " + short_flight(d) + " --out " + (d / "out").string(); },
     "/out/replay/change-0000", 2, nullptr,
     "trap '' XFSZ; ulimit -f 1;"},
    // A file of the user's lands in an earlier run's folder while this
    // one flies: the folder is not replaced, and the file stays.
    {"users_file_added_while_the_run_flies", GAUGEHOST,
     [](const fs::path& d) {
       fs::create_directories(d / "out");
       file_write(d / "out" / ".gaugehost-run", "written by gaugehost run\n");
       file_write(d / "long.json", std::string(R"({"keyframes": [)") + FLIGHT_START + R"(, {"t": 120, "altitude": 3000}]})");
       return "run --fps 30 --scenario " + (d / "long.json").string() + " --out " + (d / "out").string();
     },
     "holds notes.txt, which no gaugehost run wrote (added while the run flew); the output was not replaced", 2,
     [](const fs::path& d) { EXPECT_EQ(file_read(d / "out" / "notes.txt"), "mine\n"); },
     // Once the run has made its staging folder, which it does after
     // looking at the folder it will replace.
     "(for i in $(seq 600); do ls -d .out.partial-* >/dev/null 2>&1 && break; sleep 0.05; done; "
     "echo mine >out/notes.txt) &"},
    // Module files: their resources read from the file, as the artwork
    // tool and the Windows hosts' checks read them.
    {"pe_resource_table_shared", ARTWORK,
     [](const fs::path& d) {
       return "sheet --module " + bytes_file(d / "shared.dll", pe_shared_table()) + " --out " + (d / "out.png").string();
     },
     "shared.dll: has a resource table at byte", 1},
    {"pe_resource_bytes_shared", ARTWORK,
     [](const fs::path& d) {
       return "sheet --module " + bytes_file(d / "bytes.dll", pe_shared_bytes()) + " --out " + (d / "out.png").string();
     },
     "bytes.dll: has resources that share their bytes", 1},
    {"pe_resource_table_of_65535_entries", ARTWORK,
     [](const fs::path& d) {
       return "sheet --module " + bytes_file(d / "many.dll", pe_too_many_entries()) + " --out " +
              (d / "out.png").string();
     },
     "many.dll: has more than 16384 resource entries", 1},
};

#if defined(GAUGEHOST_EXE)
// What Windows has of its own, as gaugehost.exe meets it: devices,
// read-only files, a folder named in another script, a Linux module, and
// the Windows modules that fault. Wine quiet, headless, in the suite's
// prefix; gaugehost.exe takes the paths as they are, on drive Z:.
const std::string WINE = "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=" WINE_PREFIX
                         " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= " WINE_PATH " " GAUGEHOST_EXE;

std::string windows_module(const fs::path& dir, const std::string& folder = "") {
  fs::create_directories(dir / folder);
  fs::copy_file(WIN64_MODULE, dir / folder / "TIVERON_GAUGEx64.dll");
  return "--module " + (dir / folder / "TIVERON_GAUGEx64.dll").string();
}

const HOSTILE_CASE HOSTILE_WINDOWS_CASES[] = {
    {"null_device_is_written_in_place", WINDOWS_GAUGEHOST,
     [](const fs::path& d) { return "render " + windows_module(d) + " -o NUL"; }, "wrote NUL", 0},
    {"read_only_picture", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       file_write(d / "kept.png", "mine");
       chmod((d / "kept.png").c_str(), 0444);
       return "render " + windows_module(d) + " -o " + (d / "kept.png").string();
     },
     "kept.png: cannot write the picture: it is read-only, so it is not replaced", 2,
     [](const fs::path& d) { EXPECT_EQ(file_read(d / "kept.png"), "mine"); }},
    {"directory_as_the_picture", WINDOWS_GAUGEHOST,
     [](const fs::path& d) { return "render " + windows_module(d) + " -o " + d.string(); },
     "cannot write the picture: it is a directory", 2},
    {"folder_of_another_script", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       return "render " + windows_module(d, "Jauges-été-計器") + " -o " + (d / "Jauges-été-計器" / "a.png").string();
     },
     "wrote", 0,
     [](const fs::path& d) {
       // The Linux gaugehost's picture.
       RUN linux_render = command_run(GAUGEHOST_PATH, "render " + windows_module(d, "linux") + " -o " +
                                                         (d / "linux.png").string(), d);
       ASSERT_EQ(linux_render.status, 0) << linux_render.err;
       EXPECT_TRUE(file_read(d / "Jauges-été-計器" / "a.png") == file_read(d / "linux.png"));
     }},
    {"linux_module", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       fs::copy_file(LINUX64_MODULE, d / "TIVERON_GAUGEx64.so");
       return "render --module " + (d / "TIVERON_GAUGEx64.so").string() + " -o " + (d / "out.png").string();
     },
     "TIVERON_GAUGEx64.so: a Linux module runs only on Linux, with the Linux gaugehost", 2},
    {"module_crashes_in_flight", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       return "run --module " + std::string(HOSTILE_WINDOWS_CRASH) + " --scenario " + short_flight(d) + " --out " +
              (d / "out").string();
     },
     "the module crashed (exception 0xC0000005, an access violation) in the update routine of gauge \"Crash\" at "
     "flight time",
     2},
    {"module_crashes_as_it_loads", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       return "render --module " + std::string(HOSTILE_WINDOWS_LOAD_CRASH) + " -o " + (d / "out.png").string();
     },
     "the module crashed (exception 0xC0000005, an access violation) while the library was loaded (its own "
     "start-up code)",
     2},
    {"module_stops_answering", WINDOWS_GAUGEHOST,
     [](const fs::path& d) {
       return "run --module " + std::string(HOSTILE_WINDOWS_HANG) + " --scenario " + short_flight(d) + " --out " +
              (d / "out").string();
     },
     "the module stopped answering in the update routine of gauge \"Crash\" at flight time", 2, nullptr,
     "GAUGEHOST_RUNNER_DEADLINE_MS=1000"},
};
#endif

class HOSTILE_INPUT : public ::testing::TestWithParam<HOSTILE_CASE> {
 protected:
  // A directory for each test, so what one leaves cannot be counted against another.
  void SetUp() override { dir = scratch_dir_make("gaugehost-hostile"); }
  void TearDown() override { fs::remove_all(dir); }

  RUN run(PROGRAM program, const std::string& arguments, const std::string& environment = "") const {
    std::string shell = environment.empty() ? "" : "cd " + dir.string() + " && " + environment;
#if defined(GAUGEHOST_EXE)
    if (program == WINDOWS_GAUGEHOST) return command_run(WINE, arguments, dir, shell);
#endif
    return command_run(program == GAUGEHOST ? GAUGEHOST_PATH : ARTWORK_PATH, arguments, dir, shell);
  }

  fs::path dir;
};

TEST_P(HOSTILE_INPUT, GivesOneMessageAndItsStatus) {
  const HOSTILE_CASE& c = GetParam();
  std::vector<fs::path> fixtures;
  std::string arguments = c.arguments(dir);
  for (const auto& entry : fs::directory_iterator(dir)) fixtures.push_back(entry.path());
  RUN result = run(c.program, arguments, c.environment);
  EXPECT_EQ(result.status, c.status) << arguments << "\n" << result.err;
  const std::string& said = c.status == 0 ? result.out : result.err;
  EXPECT_NE(said.find(c.message), std::string::npos) << arguments << "\nsaid: " << said << result.err;
  if (c.status != 0) {
    // One message; a warning about the same input may come before it,
    // and a run's progress.
    std::vector<std::string> said = messages(result.err);
    std::erase_if(said, [](const std::string& line) { return line.starts_with("flying: "); });
    EXPECT_EQ(said.size(), 1u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_NE(std::find(fixtures.begin(), fixtures.end(), entry.path()), fixtures.end())
          << "left behind: " << entry.path();
  }
  if (c.after) c.after(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, HOSTILE_INPUT, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
#if defined(GAUGEHOST_EXE)
INSTANTIATE_TEST_SUITE_P(Windows, HOSTILE_INPUT, ::testing::ValuesIn(HOSTILE_WINDOWS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// A full disk, on the device that is always full. Renaming over a device
// would replace it (as root, for the whole machine), so this runs only
// once a pipe has been shown to be written in place, by the same rule.
TEST_F(HOSTILE_INPUT, AFullDiskSaysSo) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  RUN piped = run(GAUGEHOST, "render " + fine_to(dir / "pipe"));
  // An ASSERT, not an EXPECT: it must leave the test before /dev/full is touched.
  ASSERT_TRUE(is_kind(dir / "pipe", S_IFIFO)) << "devices are not written in place; /dev/full is left alone";
  ASSERT_EQ(piped.status, 2);
  struct stat full {};
  if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full here";
  RUN result = run(GAUGEHOST, "render " + fine_to("/dev/full"));
  EXPECT_EQ(result.status, 2);
  // The whole of stderr is compared, so a second message or a warning would fail as well.
  EXPECT_EQ(result.err, "gaugehost: /dev/full: cannot write the picture: no space left on device\n");
  // Looks again, since a regular file put in the device's place could otherwise go unnoticed.
  ASSERT_EQ(stat("/dev/full", &full), 0);
  EXPECT_TRUE(S_ISCHR(full.st_mode));
}

// A pipe some program reads gets the picture, as asked. The reader waits
// in its open until the writer comes.
TEST_F(HOSTILE_INPUT, APipeThatIsReadGetsThePicture) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  // cat runs in the background, as each side's open waits for the other. The status is saved
  // before `wait`, which would overwrite $?, and `wait` makes sure got.png is complete before it
  // is read below.
  std::string command = "cat " + (dir / "pipe").string() + " >" + (dir / "got.png").string() + " & " +
                        GAUGEHOST_PATH + " render " + fine_to(dir / "pipe") + " >/dev/null; status=$?; wait; exit $status";
  int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  EXPECT_EQ(file_read(dir / "got.png").substr(1, 3), "PNG");
  EXPECT_TRUE(is_kind(dir / "pipe", S_IFIFO));
}

// A run whose whole frames would fill a disk is warned about before they
// are written; the user can stop it, and nothing is left.
TEST_F(HOSTILE_INPUT, AHugeRunIsWarnedAboutFirst) {
  // An hour at the 60 frames a second given below is 3600 * 60 = 216000 steps, and with the frame
  // at time 0 that makes the 216001 of the warning.
  file_write(dir / "hour.json",
             "{\"keyframes\": [{\"t\": 0, \"position\": {\"lat\": 47.6, \"lon\": -122.3}, \"heading\": 30,"
             " \"altitude\": 3000, \"speed\": 110}, {\"t\": 3600, \"altitude\": 3000}]}");
  // The test must read stderr while the run is still going, so it starts the program itself
  // instead of through run().
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errors[1], 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(errors[0]);
    std::string scenario = (dir / "hour.json").string(), out = (dir / "out").string();
    execl(GAUGEHOST_PATH, GAUGEHOST_PATH, "run", "--frames", "--scenario", scenario.c_str(), "--fps", "60", "--out", out.c_str(),
          static_cast<char*>(nullptr));
    // Reached if execl fails. _exit leaves at once, so the child does not go on to run the
    // remaining tests or flush the parent's buffered output a second time.
    _exit(127);
  }
  // While the parent held this end open, read() would never report the end of the output, even
  // after the child had died.
  close(errors[1]);
  std::string said;
  char buffer[256];
  auto started = std::chrono::steady_clock::now();
  // One read may end in the middle of a word, so the search is over the text gathered so far.
  while (said.find("flying") == std::string::npos && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
    ssize_t n = read(errors[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  // The child has not been waited for yet, so its process number cannot belong to another process,
  // even if it has already ended.
  kill(child, SIGINT);
  int raw = 0;
  waitpid(child, &raw, 0);
  close(errors[0]);
  EXPECT_NE(said.find("gaugehost: warning: the 216001 frames will take about"), std::string::npos) << said;
  // A missing warning gives npos, the largest value, and so fails here too.
  EXPECT_LT(said.find("warning"), said.find("flying")) << "the warning comes before the frames";
  // 130 is 128 + SIGINT's 2. WIFEXITED asks that the program caught the signal and exited by
  // itself; death by the signal would give -1.
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 130);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  // Neither the output folder nor a staging folder may remain after the interrupt.
  EXPECT_EQ(left, std::vector<std::string>{"hour.json"});
}

// A run killed outright leaves its staging folder; the next run into the
// same place removes it, and keeps one whose process still lives.
TEST_F(HOSTILE_INPUT, AKilledRunsFolderIsRemovedByTheNext) {
  // Gives a process number that was real and is now dead. The waitpid matters: until it is
  // collected, an ended child still counts as existing.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  fs::path stale = dir / (".out.partial-" + std::to_string(gone));
  fs::path live = dir / (".out.partial-" + std::to_string(getpid()));
  // Both folders get the same contents, so the process number in the name is the one difference
  // the next run can go by.
  for (const fs::path& staging : {stale, live}) {
    fs::create_directories(staging / "frames");
    file_write(staging / ".gaugehost-run", "written by gaugehost run\n");
  }
  // One second at --fps 1, which keeps this complete run short.
  file_write(dir / "short.json",
             "{\"keyframes\": [{\"t\": 0, \"position\": {\"lat\": 47.6, \"lon\": -122.3}, \"heading\": 30,"
             " \"altitude\": 3000, \"speed\": 110}, {\"t\": 1, \"altitude\": 3000}]}");
  RUN result = run(GAUGEHOST, "run --fps 1 --scenario " + (dir / "short.json").string() + " --out " + (dir / "out").string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(stale));
  // This folder carries the test's own process number, so its owner is alive throughout; TearDown
  // removes it.
  EXPECT_TRUE(fs::exists(live)) << "a live process's folder was removed";
  EXPECT_TRUE(fs::exists(dir / "out" / "index.html"));
}

}  // namespace
