#include "host/report/run_directory.h"

#include <unistd.h>

#include <fstream>
#include <filesystem>
#include <system_error>

#include "host/core/host_error.h"
#include "host/render/output_file.h"

namespace fs = std::filesystem;

namespace {

std::string reason(const std::error_code& error) { return error.message(); }

}  // namespace

RUN_DIRECTORY::RUN_DIRECTORY(std::string target) : target_(std::move(target)) {
  if (target_.empty()) throw HOST_INPUT_ERROR("--out needs a directory name");
  std::error_code error;
  fs::path path(target_);
  fs::file_status status = fs::symlink_status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status))
      throw HOST_INPUT_ERROR(target_ + ": exists and is not a directory");
    bool empty = fs::is_empty(path, error);
    if (!empty && !fs::exists(path / RUN_MARKER_FILE))
      throw HOST_INPUT_ERROR(target_ + ": exists and holds files that no gaugehost run wrote; choose another --out");
  }
  fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, error))
    throw HOST_INPUT_ERROR(target_ + ": the directory " + parent.string() + " does not exist");
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw HOST_INPUT_ERROR(target_ + ": name the directory itself, not . or ..");
  staging_ = (parent / ("." + name + ".partial-" + std::to_string(getpid()))).string();
  fs::remove_all(staging_, error);
  if (!fs::create_directory(staging_, error))
    throw HOST_INPUT_ERROR(target_ + ": cannot make " + staging_ + ": " + reason(error));
  file_write(RUN_MARKER_FILE, "written by gaugehost run\n");
}

RUN_DIRECTORY::~RUN_DIRECTORY() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

std::string RUN_DIRECTORY::path(const std::string& relative) const { return staging_ + "/" + relative; }

void RUN_DIRECTORY::directory_make(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path(relative), error);
  if (error) throw HOST_INPUT_ERROR(target_ + ": cannot make " + relative + ": " + reason(error));
}

void RUN_DIRECTORY::file_write(const std::string& relative, const std::string& contents) const {
  output_file_write_new(path(relative), contents, relative);
}

void RUN_DIRECTORY::commit() {
  std::error_code error;
  fs::path target(target_);
  std::string old;
  if (fs::exists(target, error)) {
    old = staging_ + ".old";
    fs::rename(target, old, error);
    if (error) throw HOST_INPUT_ERROR(target_ + ": cannot move the previous output aside: " + reason(error));
  }
  fs::rename(staging_, target, error);
  if (error) {
    std::error_code ignored;
    if (!old.empty()) fs::rename(old, target, ignored);
    throw HOST_INPUT_ERROR(target_ + ": cannot put the output in place: " + reason(error));
  }
  committed_ = true;
  if (!old.empty()) fs::remove_all(old, error);
}
