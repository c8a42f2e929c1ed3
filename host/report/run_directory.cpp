#include "host/report/run_directory.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <optional>
#include <set>
#include <vector>

#include <fstream>
#include <filesystem>
#include <system_error>

#include "host/core/host_error.h"
#include "host/system/files.h"
#include "host/system/paths.h"
#include "host/system/process.h"

namespace fs = std::filesystem;

namespace {

std::string reason(const std::error_code& error) { return error.message(); }

constexpr char RUN_MARKER_TITLE[] = "written by gaugehost run";

std::vector<std::string> tree_list(const fs::path& root) { return directory_tree(path_text(root)); }

// What an earlier run's marker says it wrote. Runs before the list was
// kept wrote only these names.
bool run_wrote(const std::set<std::string>& listed, bool has_list, const std::string& name) {
  if (has_list) return listed.count(name) > 0;
  auto digits = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (name == RUN_MARKER_FILE || name == "frames" || name == "contact" || name == "index.html" ||
      name == "flight.json")
    return true;
  // The prefix is 13 characters and the suffix 4, hence 17. "frames/frame-00012.png" has 22, so
  // substr(13, 5) gives "00012"; "frames/frame-.png" gives an empty text, which digits refuses.
  if (name.starts_with("frames/frame-") && name.ends_with(".png"))
    return digits(name.substr(13, name.size() - 17));
  // The search starts after the 8 characters of "contact/", so only files directly in that
  // directory match.
  return name.starts_with("contact/") && name.ends_with(".png") && name.find('/', 8) == std::string::npos;
}

// The first of `names`, the entries of an earlier run's directory, that
// that run did not write.
std::optional<std::string> foreign_entry(const fs::path& target, const std::vector<std::string>& names) {
  std::ifstream marker(target / RUN_MARKER_FILE);
  if (!marker) return std::string(RUN_MARKER_FILE);
  std::string line;
  std::getline(marker, line);
  if (line != RUN_MARKER_TITLE) return std::string(RUN_MARKER_FILE);
  std::set<std::string> listed{RUN_MARKER_FILE};
  bool has_list = false;
  while (std::getline(marker, line)) {
    has_list = true;
    listed.insert(line);
  }
  for (const std::string& name : names)
    if (!run_wrote(listed, has_list, name)) return name;
  return std::nullopt;
}

std::optional<std::string> foreign_entry(const fs::path& target) { return foreign_entry(target, tree_list(target)); }

// Staging directories of killed runs beside the target: ".NAME.partial-PID"
// and ".NAME.partial-PID.old" whose process is gone and that a run made.
void stale_staging_remove(const fs::path& parent, const std::string& name) {
  std::string prefix = "." + name + ".partial-";
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    std::string entry = path_text(it->path().filename());
    if (!entry.starts_with(prefix)) continue;
    std::string pid_text = entry.substr(prefix.size());
    if (pid_text.ends_with(".old")) pid_text.resize(pid_text.size() - 4);
    if (pid_text.empty() || pid_text.size() > 9 ||
        !std::all_of(pid_text.begin(), pid_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    int pid = static_cast<int>(std::stol(pid_text));
    if (pid == process_id() || process_alive(pid)) continue;
    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(it->path(), ignored)) && fs::exists(it->path() / RUN_MARKER_FILE, ignored))
      fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

RUN_DIRECTORY::RUN_DIRECTORY(std::string target) : target_(std::move(target)) {
  // "out/" names the folder out, as a shell's completion writes it.
  while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
  if (target_.empty()) throw HOST_INPUT_ERROR("--out needs a directory name");
  std::error_code error;
  fs::path path = path_of(target_);
  fs::file_status status = fs::symlink_status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status))
      throw HOST_INPUT_ERROR(target_ + ": exists and is not a directory");
    bool empty = fs::is_empty(path, error);
    if (!empty && !fs::exists(path / RUN_MARKER_FILE))
      throw HOST_INPUT_ERROR(target_ + ": exists and holds files that no gaugehost run wrote; choose another --out");
    if (std::optional<std::string> foreign = empty ? std::nullopt : foreign_entry(path))
      throw HOST_INPUT_ERROR(target_ + ": holds " + *foreign +
                             ", which no gaugehost run wrote; move it away or choose another --out");
  }
  fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, error))
    throw HOST_INPUT_ERROR(target_ + ": the directory " + path_text(parent) + " does not exist");
  std::string name = path_text(path.filename());
  if (name.empty() || name == "." || name == "..")
    throw HOST_INPUT_ERROR(target_ + ": name the directory itself, not . or ..");
  stale_staging_remove(parent, name);
  staging_ = path_text(parent / path_of("." + name + ".partial-" + std::to_string(process_id())));
  fs::remove_all(path_of(staging_), error);
  if (!fs::create_directory(path_of(staging_), error))
    throw HOST_INPUT_ERROR(target_ + ": cannot make " + staging_ + ": " + reason(error));
  try {
    file_write(RUN_MARKER_FILE, std::string(RUN_MARKER_TITLE) + "\n");
  } catch (const HOST_INPUT_ERROR&) {
    fs::remove_all(path_of(staging_), error);  // no destructor runs for this one
    throw;
  }
}

RUN_DIRECTORY::~RUN_DIRECTORY() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(path_of(staging_), ignored);
}

std::string RUN_DIRECTORY::path(const std::string& relative) const { return staging_ + "/" + relative; }

std::string RUN_DIRECTORY::text_for_user(const std::string& message) const {
  std::string text = message, from = staging_ + "/", to = target_ + "/";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void RUN_DIRECTORY::directory_make(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path_of(path(relative)), error);
  if (error) throw HOST_INPUT_ERROR(target_ + ": cannot make " + relative + ": " + reason(error));
}

void RUN_DIRECTORY::file_write(const std::string& relative, const std::string& contents) const {
  if (std::string failure = file_write_new(path(relative), contents); !failure.empty())
    throw HOST_INPUT_ERROR(target_ + ": cannot write " + relative + ": " + failure);
}

void RUN_DIRECTORY::commit() {
  // The marker lists what this run wrote, so the next one knows what it
  // may replace.
  std::string marker = std::string(RUN_MARKER_TITLE) + "\n";
  for (const std::string& name : tree_list(path_of(staging_)))
    if (name != RUN_MARKER_FILE) marker += name + "\n";
  file_write(RUN_MARKER_FILE, marker);
  std::error_code error;
  fs::path target = path_of(target_);
  if (!fs::exists(fs::symlink_status(target, error))) {
    // A folder made meanwhile with something in it is not replaced.
    fs::rename(path_of(staging_), target, error);
    if (error) throw HOST_INPUT_ERROR(target_ + ": cannot put the output in place: " + reason(error));
    committed_ = true;
    return;
  }
  // The two change places at once, so the folder is never missing; what
  // was there is looked at again, since a user may have added to it while
  // the run flew, and put back if so.
  std::string added_while = "(added while the run flew); the output was not replaced";
  if (directory_exchange(staging_, target_)) {
    std::optional<std::string> foreign = foreign_entry(path_of(staging_));
    if (foreign) {
      if (!directory_exchange(staging_, target_))
        throw HOST_INPUT_ERROR(target_ + ": holds " + *foreign + ", which no gaugehost run wrote " + added_while +
                               ", and the previous output is in " + staging_);
      throw HOST_INPUT_ERROR(target_ + ": holds " + *foreign + ", which no gaugehost run wrote " + added_while);
    }
    committed_ = true;
    previous_run_remove(staging_);
    return;
  }
  // A system or file system that cannot exchange: the previous output is moved aside.
  if (std::optional<std::string> foreign = foreign_entry(target))
    throw HOST_INPUT_ERROR(target_ + ": holds " + *foreign + ", which no gaugehost run wrote " + added_while);
  std::string old = staging_ + ".old";
  fs::rename(target, path_of(old), error);
  if (error) throw HOST_INPUT_ERROR(target_ + ": cannot move the previous output aside: " + reason(error));
  fs::rename(path_of(staging_), target, error);
  if (error) {
    std::error_code ignored;
    fs::rename(path_of(old), target, ignored);
    throw HOST_INPUT_ERROR(target_ + ": cannot put the output in place: " + reason(error));
  }
  committed_ = true;
  previous_run_remove(old);
}

// Removes what an earlier run wrote and its folder, and nothing else:
// whatever came in the last moment is left where it is, and said.
void RUN_DIRECTORY::previous_run_remove(const std::string& folder) const {
  std::vector<std::string> names = tree_list(path_of(folder));
  std::optional<std::string> foreign = foreign_entry(path_of(folder), names);
  if (foreign) {
    std::fprintf(stderr, "gaugehost: warning: %s was added to %s as the run replaced it; the previous output is kept in %s\n",
                 foreign->c_str(), target_.c_str(), folder.c_str());
    return;
  }
  directory_tree_remove(folder, names);
}
