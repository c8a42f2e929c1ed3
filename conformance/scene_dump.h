// A file of named pictures, 32-bit pixels top row first, as the GDI scene
// programs write them and gdi-compare reads them. Little-endian throughout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SCENE_PICTURE {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Writes to a temporary file beside the target and renames it on close, so a
// run that fails leaves no half-written file under the target's name.
class SCENE_DUMP_WRITER {
 public:
  SCENE_DUMP_WRITER() = default;
  ~SCENE_DUMP_WRITER();
  SCENE_DUMP_WRITER(const SCENE_DUMP_WRITER&) = delete;
  SCENE_DUMP_WRITER& operator=(const SCENE_DUMP_WRITER&) = delete;

  bool open(const std::string& path, std::string* error);
  void add(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels);
  bool close(std::string* error);

 private:
  std::string path_, temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Every picture of the file, or false with a message.
bool scene_dump_read(const std::string& path, std::vector<SCENE_PICTURE>* pictures,
                     std::string* error);
