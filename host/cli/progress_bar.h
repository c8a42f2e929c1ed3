// A progress bar on stderr for long work: redrawn in place on a terminal,
// a line every tenth of the way otherwise (a log keeps every line).
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class PROGRESS_BAR {
 public:
  PROGRESS_BAR(std::ostream& out, std::string label, bool terminal);
  void update(int64_t done, int64_t total);
  void finish();

 private:
  std::ostream& out_;
  std::string label_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, drawn_;
  int last_tenth_ = -1;
  bool open_ = false;
};

