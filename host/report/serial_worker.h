// Work done on a thread of its own, one job after another in the order
// given, so that a flight waits for it only where it says: a flight's
// contact sheets, its states. The first job that throws stops the rest,
// and its message is thrown again to the caller.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class SERIAL_WORKER {
 public:
  // Jobs wait while those queued hold more than `bytes_max` between them.
  explicit SERIAL_WORKER(size_t bytes_max);
  // Jobs not run yet are dropped.
  ~SERIAL_WORKER();
  SERIAL_WORKER(const SERIAL_WORKER&) = delete;
  SERIAL_WORKER& operator=(const SERIAL_WORKER&) = delete;

  // Queues `job`, which holds `bytes` until it has run. Throws
  // HOST_INPUT_ERROR with the message of a job that failed.
  void add(std::function<void()> job, size_t bytes = 0);
  // Waits for every job; throws as add does.
  void finish();

 private:
  struct JOB {
    std::function<void()> run;
    size_t bytes;
  };
  void work();

  size_t bytes_max_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<JOB> queue_;
  size_t queued_bytes_ = 0;
  bool busy_ = false, stopping_ = false;
  std::string error_;
  std::thread worker_;
};
