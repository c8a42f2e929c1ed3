/*
 * Writes and reads a file of pictures: an eight-byte magic, then for each picture the name's
 * length, the name, width, height and pixels. The writer must be opened, given its pictures and
 * closed, in that order. Write errors are only remembered along the way, and close reports them.
 * The reader takes the same fields in the same order and stops at the first one it cannot accept.
 */
#include "conformance/scene_dump.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr char DUMP_MAGIC[8] = {'T', 'V', 'S', 'C', 'E', 'N', 'E', '1'};

// Sets the flag on failure but does not clear it, so one test after many calls is enough.
void put_u32(std::FILE* file, uint32_t v, bool* failed) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  if (std::fwrite(b, 1, 4, file) != 4) *failed = true;
}

// Bytes are widened before shifting, as a high byte shifted by 24 could overflow an int.
bool get_u32(std::FILE* file, uint32_t* v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *v = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  return true;
}

}  // namespace

// A file still held here was not closed through close(), so the unfinished temporary is discarded.
SCENE_DUMP_WRITER::~SCENE_DUMP_WRITER() {
  if (file_) {
    std::fclose(file_);
    std::remove(temporary_.c_str());
  }
}

bool SCENE_DUMP_WRITER::open(const std::string& path, std::string* error) {
  path_ = path;
  temporary_ = path + ".part";
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (!file_) {
    *error = "cannot write " + temporary_ + ": " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(DUMP_MAGIC, 1, sizeof DUMP_MAGIC, file_) != sizeof DUMP_MAGIC) failed_ = true;
  return true;
}

// The number of pixels is not stored. They must come to width * height, since the reader works out
// from those two where the next picture starts.
void SCENE_DUMP_WRITER::add(const std::string& name, int width, int height,
                            const std::vector<uint32_t>& pixels) {
  put_u32(file_, static_cast<uint32_t>(name.size()), &failed_);
  if (std::fwrite(name.data(), 1, name.size(), file_) != name.size()) failed_ = true;
  put_u32(file_, static_cast<uint32_t>(width), &failed_);
  put_u32(file_, static_cast<uint32_t>(height), &failed_);
  for (uint32_t p : pixels) put_u32(file_, p, &failed_);
}

bool SCENE_DUMP_WRITER::close(std::string* error) {
  bool ok = !failed_ && std::fclose(file_) == 0;
  file_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    // Windows will not rename over an existing file.
    std::remove(path_.c_str());
    ok = std::rename(temporary_.c_str(), path_.c_str()) == 0;
  }
  if (!ok) {
    std::remove(temporary_.c_str());
    *error = "cannot write " + path_;
  }
  return ok;
}

bool scene_dump_read(const std::string& path, std::vector<SCENE_PICTURE>* pictures,
                     std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  char magic[sizeof DUMP_MAGIC];
  bool ok = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
            std::memcmp(magic, DUMP_MAGIC, sizeof magic) == 0;
  if (!ok) *error = path + " is not a scene file";
  uint32_t length;
  // No picture count is stored either; the loop ends when no further length can be read.
  while (ok && get_u32(file, &length)) {
    SCENE_PICTURE picture;
    uint32_t width = 0, height = 0;
    picture.name.resize(length);
    // Names must be under 4096 bytes and each side at most 32768, checked before the pixels are
    // sized from them.
    ok = length < 4096 && std::fread(picture.name.data(), 1, length, file) == length &&
         get_u32(file, &width) && get_u32(file, &height) && width <= 1u << 15 && height <= 1u << 15;
    if (ok) {
      picture.width = static_cast<int>(width);
      picture.height = static_cast<int>(height);
      picture.pixels.resize(static_cast<size_t>(width) * height);
      // After one failed read the rest are skipped. Pictures completed earlier stay in the
      // caller's vector even when the result is false.
      for (uint32_t& p : picture.pixels) ok = ok && get_u32(file, &p);
    }
    if (!ok)
      *error = path + " ends inside a picture";
    else
      pictures->push_back(std::move(picture));
  }
  std::fclose(file);
  return ok;
}
