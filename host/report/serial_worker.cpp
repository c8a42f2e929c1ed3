/*
 * Runs queued jobs on one thread: callers push under a mutex and signal wake_, and the thread
 * signals done_ after each job.
 */
#include "host/report/serial_worker.h"

#include "host/core/host_error.h"

// worker_ is declared last, so all that work() uses is built before the thread starts.
SERIAL_WORKER::SERIAL_WORKER(size_t bytes_max) : bytes_max_(bytes_max), worker_([this] { work(); }) {}

SERIAL_WORKER::~SERIAL_WORKER() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void SERIAL_WORKER::add(std::function<void()> job, size_t bytes) {
  std::unique_lock lock(mutex_);
  // An empty queue admits any size: under a limit of 100, a job of 150 would otherwise wait
  // forever.
  done_.wait(lock, [&] { return queue_.empty() || queued_bytes_ + bytes <= bytes_max_ || !error_.empty(); });
  if (!error_.empty()) throw HOST_INPUT_ERROR(error_);
  queued_bytes_ += bytes;
  queue_.push_back({std::move(job), bytes});
  wake_.notify_one();
}

void SERIAL_WORKER::finish() {
  std::unique_lock lock(mutex_);
  // The running job has already left the queue, so busy_ covers it.
  done_.wait(lock, [&] { return (queue_.empty() && !busy_) || !error_.empty(); });
  if (!error_.empty()) throw HOST_INPUT_ERROR(error_);
}

void SERIAL_WORKER::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // error_ is never cleared, so after a failure the thread sleeps until stopping_.
    wake_.wait(lock, [&] { return stopping_ || (!queue_.empty() && error_.empty()); });
    if (stopping_) return;
    JOB job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string failure;
    try {
      job.run();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    job.run = nullptr;  // what it holds goes before it is counted out
    lock.lock();
    queued_bytes_ -= job.bytes;
    busy_ = false;
    if (!failure.empty() && error_.empty()) error_ = failure;
    done_.notify_all();
  }
}
