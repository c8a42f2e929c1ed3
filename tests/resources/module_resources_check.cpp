// Reads a Windows module's resources both ways the reader offers, through
// the resource API of the loaded library and from the file, and checks
// that they agree and hold the catalogue and the version block. Built by
// the Windows presets; the native tests run it under Wine.
#include <cstdio>
#include <exception>
#include <string>

#include "host/core/module_resources.h"
#include "model/bitmap_catalogue.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: module_resources_check MODULE.dll\n");
    return 2;
  }
  try {
    MODULE_LIBRARY module(argv[1]);
    MODULE_RESOURCES loaded(module), file{std::string(argv[1])};
    int problems = 0;
    auto problem = [&](const std::string& text) {
      std::fprintf(stderr, "%s: %s\n", argv[1], text.c_str());
      ++problems;
    };
    if (loaded.bitmap_ids() != file.bitmap_ids()) problem("the resource API and the file list different bitmaps");
    for (const BITMAP_ENTRY& entry : bitmap_catalogue) {
      std::string name = "bitmap " + std::to_string(entry.id);
      std::optional<MODULE_BITMAP> bitmap = loaded.bitmap(entry.id);
      if (!bitmap) {
        problem(name + " is missing");
        continue;
      }
      if (bitmap->width != entry.width || bitmap->height != entry.height) problem(name + " has the wrong size");
      if (loaded.bitmap_dib(entry.id) != file.bitmap_dib(entry.id)) problem(name + " reads differently from the file");
    }
    if (!loaded.version_block() || loaded.version_block() != file.version_block())
      problem("the version block is missing or reads differently from the file");
    for (const char* key : {"FileVersion", "ProductVersion"}) {
      std::optional<std::string> queried = loaded.version_string(key), parsed = file.version_string(key);
      if (queried != std::optional<std::string>("1.0.0") || parsed != queried)
        problem(std::string(key) + " reads \"" + queried.value_or("(none)") + "\" through VerQueryValue and \"" +
                parsed.value_or("(none)") + "\" from the file");
    }
    std::printf("%s: %zu bitmaps, FileVersion %s, %s\n", argv[1], loaded.bitmap_ids().size(),
                loaded.version_string("FileVersion").value_or("(none)").c_str(),
                problems ? "DISAGREE" : "both ways agree");
    return problems ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
