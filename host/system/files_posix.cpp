/*
 * Inspects, plans and writes files through POSIX calls, and lists, swaps and removes folders. A
 * write goes in two steps: file_output_plan looks at the path and picks a way, then file_replace
 * takes the file name of a REPLACE plan, or file_write_in_place the path of an IN_PLACE one. The
 * writers share bytes_write_close, so an error at the write or at the close reaches the caller as
 * text, and an empty string means success. No state is kept between calls, so a file may change
 * after its plan was made.
 */
#include "host/system/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

// 0, or the error of the write that failed.
int bytes_write(int fd, std::string_view bytes) {
  // A write may take only part of the bytes, so the loop goes on with what is left. Each call is
  // capped at 1 GiB: 3 GiB need at least three rounds. A signal that interrupts before any byte is
  // written only repeats the round.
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
  // The descriptor is closed even after a failed write, and the write's error, being the earlier
  // one, wins over the close's.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

FILE_OUTPUT refused(std::string reason) { return {FILE_OUTPUT_WAY::REFUSED, {}, std::move(reason)}; }

}  // namespace

// Follows links, so a link to a folder is a DIRECTORY and a link to nothing is MISSING. So is a
// path that stat cannot reach for another reason, such as a folder without search permission.
// Sockets and block devices are OTHER.
FILE_KIND file_kind(const std::string& path) {
  struct stat entry {};
  if (stat(path.c_str(), &entry) != 0) return FILE_KIND::MISSING;
  if (S_ISREG(entry.st_mode)) return FILE_KIND::REGULAR;
  if (S_ISDIR(entry.st_mode)) return FILE_KIND::DIRECTORY;
  if (S_ISCHR(entry.st_mode) || S_ISFIFO(entry.st_mode)) return FILE_KIND::DEVICE;
  return FILE_KIND::OTHER;
}

FILE_OUTPUT file_output_plan(const std::string& path) {
  struct stat entry {};
  // lstat looks at the link itself, so a name that is free (ENOENT here) is told apart from a link
  // whose target is gone, which is refused below.
  if (lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return {FILE_OUTPUT_WAY::REPLACE, path, {}};
    return refused(file_error_text(errno));
  }
  struct stat target = entry;
  std::string file = path;
  if (S_ISLNK(entry.st_mode)) {
    if (stat(path.c_str(), &target) != 0)
      return refused("it is a symbolic link to " + std::string(errno == ENOENT ? "nothing" : file_error_text(errno)));
    // A rename onto a link would replace the link, not what it points to. The plan therefore names
    // the resolved file, and the link stays. A device keeps the path as given, since opening it
    // follows the link anyway.
    if (S_ISREG(target.st_mode)) {
      char* real = realpath(path.c_str(), nullptr);
      if (!real) return refused(file_error_text(errno));
      file = real;
      std::free(real);
    }
  }
  if (S_ISDIR(target.st_mode)) return refused("it is a directory");
  if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) return {FILE_OUTPUT_WAY::IN_PLACE, path, {}};
  if (!S_ISREG(target.st_mode)) return refused("it is not a regular file, a character device or a pipe");
  // Root may write anything; a file without any write permission was
  // still meant to be kept.
  if ((target.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0)
    return refused("it is read-only, so it is not replaced");
  return {FILE_OUTPUT_WAY::REPLACE, file, {}};
}

std::string file_write_in_place(const std::string& path, std::string_view bytes) {
  // Not blocking on the open: a pipe no program reads would wait forever.
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO ? "no program is reading the pipe" : file_error_text(errno);
  // The open is over, so blocking is switched back on: otherwise a full pipe would fail the write
  // with EAGAIN instead of waiting for its reader.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Kept before the close, which may set errno itself.
    int error = errno;
    close(fd);
    return file_error_text(error);
  }
  if (int error = bytes_write_close(fd, bytes)) return file_error_text(error);
  return {};
}

// The bytes go to a temporary file in the same folder, hence normally on the same file system,
// where rename swaps the name in one step. A reader sees the old content or the new, never a part,
// and a failure leaves the old file as it was.
std::string file_replace(const std::string& file, std::string_view bytes) {
  std::string temporary = file + ".tmp" + std::to_string(getpid());
  unlink(temporary.c_str());  // one a killed run of the same number left
  // O_EXCL makes the open fail if the name is still taken, rather than write into another file or
  // through a link.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return file_error_text(errno);
  int error = bytes_write_close(fd, bytes);
  if (error == 0 && rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return file_error_text(error);
  }
  return {};
}

// Writes straight to the final name. A file already there is emptied at the open, and after a
// failed write or close the name is removed, so that no partial file passes for a whole one.
std::string file_write_new(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return file_error_text(errno);
  int error = bytes_write_close(fd, bytes);
  if (error) unlink(path.c_str());
  return error ? file_error_text(error) : std::string();
}

// Swaps two names in one step; both must exist. False also when the file system cannot exchange.
bool directory_exchange(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

std::FILE* file_open_new(const std::string& path, std::string& failure) {
  // The "x" makes fopen fail when the file exists, instead of emptying it.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) failure = file_error_text(errno ? errno : EIO);
  return file;
}

std::vector<std::string> directory_tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  // Links to folders are listed but not entered. An error ends the walk, and the names found until
  // then are still returned.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end; !error && it != end;
       it.increment(error))
    names.push_back(it->path().lexically_relative(root).generic_string());
  // Sorting puts a folder before what it holds, as "a" comes before "a/b"; directory_tree_remove
  // relies on that order.
  std::sort(names.begin(), names.end());
  return names;
}

// Goes backwards through names sorted as directory_tree returns them, so "a/b" is gone before "a",
// which can only be removed empty. Failures are passed over, and a folder that holds anything not
// in the list stays.
void directory_tree_remove(const std::string& root, const std::vector<std::string>& names) {
  for (auto name = names.rbegin(); name != names.rend(); ++name) ::remove((root + "/" + *name).c_str());
  ::remove(root.c_str());
}
