// The directory a run writes, filled under a temporary name beside it and
// put in its place only once complete, so a failed or interrupted run
// leaves the previous output as it was and nothing half-written.
//
// A run replaces only what a run wrote: an existing directory must be
// empty, or hold nothing but what the list in its marker file names, the
// files the run that wrote it left. Someone's own files are never deleted.
// A staging directory left by a run that was killed (its process gone)
// is removed by the next run into the same place.
#pragma once

#include <string>

inline constexpr char RUN_MARKER_FILE[] = ".gaugehost-run";

class RUN_DIRECTORY {
 public:
  // Throws HOST_INPUT_ERROR when `target` cannot be replaced or the
  // staging directory cannot be made.
  explicit RUN_DIRECTORY(std::string target);
  ~RUN_DIRECTORY();  // removes the staging directory unless committed
  RUN_DIRECTORY(const RUN_DIRECTORY&) = delete;
  RUN_DIRECTORY& operator=(const RUN_DIRECTORY&) = delete;

  const std::string& target() const { return target_; }
  // A path inside the staging directory; `relative` uses "/".
  std::string path(const std::string& relative) const;
  void directory_make(const std::string& relative) const;
  void file_write(const std::string& relative, const std::string& contents) const;
  // A message about a file being written, naming it as it would have
  // been in the target rather than in the staging directory, which goes.
  std::string text_for_user(const std::string& message) const;
  // Puts the staging directory in the target's place, unless something
  // no run wrote was added to the target meanwhile.
  void commit();

 private:
  void previous_run_remove(const std::string& folder) const;

  std::string target_;
  std::string staging_;
  bool committed_ = false;
};
