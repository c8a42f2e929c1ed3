// tiveron_artwork: draws the module's 54 bitmaps from the gauges' numbers,
// and composes a contact sheet of what the module carries.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "host/core/module_resources.h"
#include "model/bitmap_catalogue.h"
#include "tools/artwork/artwork_pictures.h"
#include "tools/artwork/contact_sheet.h"
#include "tools/artwork/palette_bitmap.h"

namespace fs = std::filesystem;

namespace {

// The resource script, the bitmap writer and committed_bitmap all take names from here, and the
// clean-up pattern in artwork_generate must keep matching them. Id 12 with role "dial" gives
// "12-dial.bmp".
std::string bitmap_file_name(const BITMAP_ENTRY& entry) {
  return std::to_string(entry.id) + "-" + entry.role + ".bmp";
}

// The resource script the builds compile: every bitmap by number, and the
// version block the build writes beside it. Written with the bitmaps so the
// two always agree.
std::string resource_script() {
  std::string rc =
      "// Written by tiveron_artwork generate (the regenerate-artwork target).\n"
      "// The module's bitmaps by number and its version block, US English.\n\n"
      "LANGUAGE 0x09, 0x01\n\n";
  // Sorts pointers, not entries, so the catalogue stays as it is and the script comes out in id
  // order however the catalogue is arranged.
  std::vector<const BITMAP_ENTRY*> entries;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->id < b->id; });
  // The names carry no folder, because artwork_generate puts the script in the same folder as the
  // bitmaps.
  for (const BITMAP_ENTRY* entry : entries)
    rc += std::to_string(entry->id) + " BITMAP \"" + bitmap_file_name(*entry) + "\"\n";
  // The version block comes from the project's version, through the build.
  rc += "\n#include \"version_block.rc\"\n";
  return rc;
}

void text_file_write(const fs::path& path, const std::string& text) {
  // The temporary file sits beside its target, so the rename replaces the old file without
  // crossing file systems.
  fs::path temporary = path.string() + ".tmp";
  {
    // The inner block closes the stream before the rename; Windows may refuse to rename a file
    // that is still open.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error(temporary.string() + ": cannot write");
  }
  fs::rename(temporary, path);
}

// Draws everything first and writes only when all 54 are right, each file
// through a temporary name, so a failure leaves the old set whole.
int artwork_generate(const fs::path& out) {
  std::map<int32_t, PALETTE_BITMAP> bitmaps;
  for (ARTWORK_FAMILY& family : artwork_all()) {
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<int> widths;
    for (const ARTWORK_PICTURE& picture : family) {
      pixels.push_back(picture.canvas->pixels());
      widths.push_back(picture.canvas->width());
    }
    // Pointers are taken only once pixels is full: a later push_back could reallocate the outer
    // vector and leave them dangling.
    std::vector<const std::vector<uint32_t>*> views;
    for (const auto& p : pixels) views.push_back(&p);
    // The whole family goes through in one call so that its pictures share one choice of colours.
    // Results are matched to pictures by position: quantized[i] belongs to family[i].
    std::vector<PALETTE_BITMAP> quantized = palette_bitmaps_quantize(views, widths);
    for (size_t i = 0; i < family.size(); ++i) {
      int32_t id = family[i].id;
      const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
      if (!entry) throw std::runtime_error("drew bitmap " + std::to_string(id) + ", which is not in the catalogue");
      if (quantized[i].width != entry->width || quantized[i].height != entry->height)
        throw std::runtime_error("drew bitmap " + std::to_string(id) + " at " + std::to_string(quantized[i].width) +
                                 " x " + std::to_string(quantized[i].height) + ", not its catalogue size");
      // emplace does not replace an existing entry, so a false second means that an earlier
      // picture already claimed this id.
      if (!bitmaps.emplace(id, std::move(quantized[i])).second)
        throw std::runtime_error("drew bitmap " + std::to_string(id) + " twice");
    }
  }
  // The loop above rejects drawings the catalogue does not list; this one rejects catalogue
  // entries without a drawing. Past this point bitmaps.at(entry.id) below cannot throw.
  for (const BITMAP_ENTRY& entry : bitmap_catalogue)
    if (!bitmaps.count(entry.id)) throw std::runtime_error("no drawing for bitmap " + std::to_string(entry.id));

  fs::create_directories(out);
  std::set<std::string> written;
  for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
    const PALETTE_BITMAP& bitmap = bitmaps.at(entry.id);
    std::string name = bitmap_file_name(entry);
    fs::path temporary = out / (name + ".tmp");
    palette_bitmap_write(bitmap, temporary.string());
    fs::rename(temporary, out / name);
    written.insert(name);
    std::fprintf(stderr, "wrote %-44s %3d x %-3d %3zu colours\n", name.c_str(), bitmap.width, bitmap.height,
                 bitmap.palette.size());
  }
  // Bitmaps renamed or dropped from the catalogue would otherwise linger.
  const std::regex bitmap_name(R"([0-9]+-.*\.bmp)");
  // regex_match needs the whole name to fit, so tiveron_gauge.rc and names ending in ".bmp.tmp"
  // are left alone. A file put here by hand under a name such as "7-old.bmp" is deleted unless
  // this run wrote that name.
  for (const fs::directory_entry& file : fs::directory_iterator(out)) {
    std::string name = file.path().filename().string();
    if (std::regex_match(name, bitmap_name) && !written.count(name)) {
      fs::remove(file.path());
      std::fprintf(stderr, "removed %s, no longer in the catalogue\n", name.c_str());
    }
  }
  // Comes last, so the bitmaps the script names are in place before it is replaced.
  text_file_write(out / "tiveron_gauge.rc", resource_script());
  std::fprintf(stderr, "wrote tiveron_gauge.rc\n%zu bitmaps in %s\n", written.size(), out.string().c_str());
  return 0;
}

// An id outside the catalogue gives nullopt, while a catalogued bitmap whose file cannot be opened
// or lacks the BMP signature throws.
std::optional<MODULE_BITMAP> committed_bitmap(const fs::path& folder, int32_t id) {
  const BITMAP_ENTRY* entry = bitmap_catalogue_find(id);
  if (!entry) return std::nullopt;
  fs::path file = folder / bitmap_file_name(*entry);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MODULE_ERROR(file.string() + ": cannot open the bitmap (the regenerate-artwork target writes it)");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test must stay first: it guards the two byte reads here and the begin() + 14 below.
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M')
    throw MODULE_ERROR(file.string() + ": not a BMP file");
  // Drops the 14-byte BMP file header, since bitmap resources in a module are stored without it.
  // The decoder therefore gets data that starts at the info header.
  return module_bitmap_decode(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()), file.string());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the gauge module's bitmaps and composes a contact sheet of them."};
  // Accepts no subcommand or one, not both. Running with none is not a parse error and reaches the
  // help text below.
  app.require_subcommand(0, 1);

  std::string out = "resources";
  CLI::App* generate = app.add_subcommand("generate", "draw the 54 bitmaps as 8-bit BMP files");
  // capture_default_str records the value the variable holds at this moment, so each default must
  // be set before its option is added.
  generate->add_option("--out", out, "folder for the bitmaps")->capture_default_str();

  std::string resources = "resources", module, sheet = "contact-sheet.png";
  CLI::App* sheet_command =
      app.add_subcommand("sheet", "compose a contact sheet PNG: every gauge as gaugehost draws it, and every bitmap");
  sheet_command->add_option("--resources", resources, "folder of the committed bitmaps")->capture_default_str();
  sheet_command->add_option("--module", module, "read the bitmaps from a built module (.so or .dll) instead");
  // Separate from --module: this module is run to draw the gauges, while --module only changes
  // where the bitmaps are read from.
  std::string run = TIVERON_MODULE_PATH;
  sheet_command->add_option("--run", run, "the native module whose gauges gaugehost runs to compose the sheet")
      ->capture_default_str();
  sheet_command->add_option("--out", sheet, "the PNG to write")->capture_default_str();
  std::string each;
  double scale = 1.0;
  sheet_command->add_option("--each", each, "also write every gauge in each pose of the sheet, and every bitmap, as PNGs of their own into this folder");
  sheet_command->add_option("--scale", scale, "enlargement of the --each pictures")->capture_default_str()
      ->check(CLI::Range(0.25, 8.0));

  // The macro returns from main by itself on --help or a bad argument, so those cases do not reach
  // the code below.
  CLI11_PARSE(app, argc, argv);
  if (!*generate && !*sheet_command) {
    std::printf("%s", app.help().c_str());
    return 0;
  }
  try {
    if (*generate) return artwork_generate(out);
    SHEET_SOURCES sources{.module = run};
    // A reference into sources, so assigning the lambda in either branch fills in sources.bitmaps
    // itself.
    BITMAP_SOURCE& source = sources.bitmaps;
    // Declared outside the branch because the lambda captures it by reference and is called later,
    // while the sheet is composed. Inside the if it would be destroyed before then.
    std::optional<MODULE_RESOURCES> from_module;
    if (!module.empty()) {
      from_module.emplace(module);
      sources.where = module;
      source = [&](int32_t id) {
        std::optional<MODULE_BITMAP> bitmap = from_module->bitmap(id);
        // An id the module lacks ends the run with an error here, whereas committed_bitmap returns
        // nullopt for an id outside the catalogue.
        if (!bitmap) throw MODULE_ERROR(module + ": has no bitmap " + std::to_string(id));
        return bitmap;
      };
    } else {
      sources.where = resources;
      source = [&](int32_t id) { return committed_bitmap(resources, id); };
    }
    // A bare name such as the default "contact-sheet.png" has an empty parent, which
    // create_directories must not be given.
    fs::path parent = fs::path(sheet).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    contact_sheet_write(sources, sheet);
    std::fprintf(stderr, "wrote %s\n", sheet.c_str());
    if (!each.empty()) {
      fs::create_directories(each);
      // Reuses the same sources as the sheet; --scale takes effect only here, so it changes
      // nothing without --each.
      contact_sheet_write_gauges(sources, each, scale);
      std::fprintf(stderr, "wrote every gauge and bitmap into %s\n", each.c_str());
    }
    return 0;
  } catch (const std::exception& error) {
    // Errors thrown by either subcommand end up here as one line on stderr and exit code 1.
    std::fprintf(stderr, "tiveron_artwork: %s\n", error.what());
    return 1;
  }
}
