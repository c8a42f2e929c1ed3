// Draws every GDI scene and writes the pixels to one file, for
// gdi-compare to set beside another build's. Built natively it runs our
// GDI layer; built for Windows it runs the system's.
#include <cstdio>
#include <cstring>
#include <string>

#include "conformance/gdi_scenes.h"
#include "conformance/scene_dump.h"

int main(int argc, char** argv) {
  const char* output = "gdi-scenes.dump";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc)
      output = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--output FILE]   (default gdi-scenes.dump)\n", argv[0]);
      return 2;
    }
  }
  std::vector<GDI_SCENE> scenes = gdi_scenes();
  SCENE_DUMP_WRITER dump;
  std::string error;
  if (!dump.open(output, &error)) {
    std::fprintf(stderr, "gdi-conform: %s\n", error.c_str());
    return 1;
  }
  for (const GDI_SCENE& scene : scenes) {
    std::vector<uint32_t> pixels = gdi_scene_draw(scene);
    if (pixels.empty()) {
      std::fprintf(stderr, "gdi-conform: no %dx%d surface for scene %s\n", scene.width, scene.height,
                   scene.name.c_str());
      return 1;
    }
    dump.add(scene.name, scene.width, scene.height, pixels);
  }
  if (!dump.close(&error)) {
    std::fprintf(stderr, "gdi-conform: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "gdi-conform: %zu scenes written to %s\n", scenes.size(), output);
  return 0;
}
