/*
 * Writes finished output to a path in a way that depends on what is already there. output_target()
 * inspects the path without changing anything; a regular file or a free name then gets a temporary
 * file renamed into place, while a device or pipe is written directly. output_file_check() does
 * the inspection alone, and output_file_write() repeats it before writing; both report trouble by
 * throwing HOST_INPUT_ERROR. output_file_write_new() skips the inspection and returns an errno
 * value instead.
 */
#include "host/render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/core/host_error.h"

namespace {

enum class OUTPUT_WAY { REPLACE, IN_PLACE };

struct OUTPUT_TARGET {
  OUTPUT_WAY way;
  std::string file;  // what is replaced: a link's own file, not the link
};

[[noreturn]] void refuse(const std::string& path, const std::string& what, const std::string& reason) {
  throw HOST_INPUT_ERROR(path + ": cannot write " + what + ": " + reason);
}

OUTPUT_TARGET output_target(const std::string& path, const std::string& what) {
  struct stat entry {};
  // lstat sees a link itself, where stat would report a dangling link as a free name.
  if (lstat(path.c_str(), &entry) != 0) {
    // A missing directory gives ENOENT too; that case only shows when the temporary file is
    // opened.
    if (errno == ENOENT) return {OUTPUT_WAY::REPLACE, path};
    refuse(path, what, output_error_text(errno));
  }
  struct stat target = entry;
  std::string file = path;
  if (S_ISLNK(entry.st_mode)) {
    if (stat(path.c_str(), &target) != 0)
      refuse(path, what, "it is a symbolic link to " + std::string(errno == ENOENT ? "nothing" : output_error_text(errno)));
    if (S_ISREG(target.st_mode)) {
      // Resolving the link lets the rename replace the file it leads to and leave the link in
      // place. realpath allocates the result, hence the free.
      char* real = realpath(path.c_str(), nullptr);
      if (!real) refuse(path, what, output_error_text(errno));
      file = real;
      std::free(real);
    }
  }
  if (S_ISDIR(target.st_mode)) refuse(path, what, "it is a directory");
  // These must keep their node: a rename over /dev/null would put a regular file in its place.
  if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) return {OUTPUT_WAY::IN_PLACE, path};
  if (!S_ISREG(target.st_mode)) refuse(path, what, "it is not a regular file, a character device or a pipe");
  // Root may write anything; a file without any write permission was
  // still meant to be kept.
  if ((target.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0)
    refuse(path, what, "it is read-only, so it is not replaced");
  return {OUTPUT_WAY::REPLACE, file};
}

// 0, or the error of the write that failed.
int bytes_write(int fd, std::string_view bytes) {
  // write may take fewer bytes than offered, so the loop drops what was taken and offers the rest.
  // EINTR means nothing was taken, and the same bytes go again.
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), std::min<size_t>(bytes.size(), size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Writes and closes; 0 or the first error. A full disk may only show at
// the close.
int bytes_write_close(int fd, std::string_view bytes) {
  int error = bytes_write(fd, bytes);
  // The close runs even after a failed write, so the descriptor is released, but the write's error
  // is kept.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

void in_place_write(const std::string& path, std::string_view bytes, const std::string& what) {
  // Not blocking on the open: a pipe no program reads would wait forever.
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) refuse(path, what, errno == ENXIO ? "no program is reading the pipe" : output_error_text(errno));
  // Blocking is restored for the writes: otherwise a full pipe would fail with EAGAIN, which
  // bytes_write() returns as an error.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Saved first, since close may change errno.
    int error = errno;
    close(fd);
    refuse(path, what, output_error_text(error));
  }
  if (int error = bytes_write_close(fd, bytes)) refuse(path, what, output_error_text(error));
}

void replacing_write(const std::string& path, const std::string& file, std::string_view bytes,
                     const std::string& what) {
  // In the target's own directory, so the rename stays within one file system: out.png in process
  // 412 uses out.png.tmp412.
  std::string temporary = file + ".tmp" + std::to_string(getpid());
  unlink(temporary.c_str());  // one a killed run of the same number left
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) refuse(path, what, output_error_text(errno));
  int error = bytes_write_close(fd, bytes);
  // The rename comes only after a complete write and close, so a failure before it leaves the old
  // file as it was.
  if (error == 0 && rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    refuse(path, what, output_error_text(error));
  }
}

}  // namespace

std::string output_error_text(int error) {
  std::string text = std::strerror(error);
  // "No space left on device", but "I/O error" as it is.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Only the exception matters here and the target is dropped. A later write can still fail, for
// instance on a full disk.
void output_file_check(const std::string& path, const std::string& what) {
  if (path.empty()) throw HOST_INPUT_ERROR("cannot write " + what + " to an empty file name");
  output_target(path, what);
}

void output_file_write(const std::string& path, std::string_view bytes, const std::string& what) {
  if (path.empty()) throw HOST_INPUT_ERROR("cannot write " + what + " to an empty file name");
  OUTPUT_TARGET target = output_target(path, what);
  if (target.way == OUTPUT_WAY::IN_PLACE)
    in_place_write(path, bytes, what);
  else
    replacing_write(path, target.file, bytes, what);
}

// Truncates whatever has this name and removes it if writing fails, so it suits only names whose
// old content may be lost. A failed open removes nothing.
int output_file_write_new(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = bytes_write_close(fd, bytes);
  if (error) unlink(path.c_str());
  return error;
}
