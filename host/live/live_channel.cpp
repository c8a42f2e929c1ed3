/*
 * Hands messages one way and results the other under a single mutex, with one condition variable
 * to wake the loop and another to wake waiting pages. Pictures, state and notices carry rising
 * numbers, and each page compares them with its own cursor, so pages read independently.
 */
#include "host/live/live_channel.h"

#include <utility>

std::optional<std::future<LIVE_REPLY>> LIVE_CHANNEL::submit(const LIVE_INPUT& input) {
  std::lock_guard lock(mutex_);
  if (closed_ || queue_.size() >= LIVE_QUEUE_MAX) return std::nullopt;
  queue_.push_back({input, {}});
  // Taken under the lock, before the loop can move the request out of the queue.
  std::future<LIVE_REPLY> reply = queue_.back().reply.get_future();
  input_.notify_one();
  return reply;
}

LIVE_UPDATE LIVE_CHANNEL::wait(LIVE_CURSOR& cursor, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  auto newer = [&] {
    return closed_ || (picture_ && picture_->number > cursor.picture) || state_number_ > cursor.state ||
           notice_number_ > cursor.notice;
  };
  output_.wait_for(lock, timeout, newer);
  LIVE_UPDATE update;
  if (picture_ && picture_->number > cursor.picture) {
    update.picture = picture_;
    cursor.picture = picture_->number;
  }
  if (state_number_ > cursor.state) {
    update.state = state_;
    cursor.state = state_number_;
  }
  // A page that fell behind by more than LIVE_NOTICES_KEPT misses the oldest; its cursor still
  // moves to the newest number.
  for (const auto& [number, notice] : notices_)
    if (number > cursor.notice) update.notices.push_back(notice);
  cursor.notice = notice_number_;
  return update;
}

void LIVE_CHANNEL::wait_input(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  input_.wait_until(lock, until, [&] { return closed_ || !queue_.empty(); });
}

std::deque<LIVE_REQUEST> LIVE_CHANNEL::take() {
  std::lock_guard lock(mutex_);
  // Empties the queue in one step, so requests are handled without holding the lock.
  return std::exchange(queue_, {});
}

void LIVE_CHANNEL::picture_publish(std::shared_ptr<const LIVE_PICTURE> picture) {
  std::lock_guard lock(mutex_);
  picture_ = std::move(picture);
  output_.notify_all();
}

void LIVE_CHANNEL::state_publish(std::string json) {
  std::lock_guard lock(mutex_);
  state_ = std::move(json);
  ++state_number_;
  output_.notify_all();
}

void LIVE_CHANNEL::notice_publish(std::string json) {
  std::lock_guard lock(mutex_);
  notices_.emplace_back(++notice_number_, std::move(json));
  while (notices_.size() > LIVE_NOTICES_KEPT) notices_.pop_front();
  output_.notify_all();
}

void LIVE_CHANNEL::close() {
  std::deque<LIVE_REQUEST> left;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    left = std::exchange(queue_, {});
    input_.notify_all();
    output_.notify_all();
  }
  // Requests nobody will take are still answered: a promise destroyed without a value would throw
  // broken_promise at the waiting thread.
  for (LIVE_REQUEST& request : left) request.reply.set_value({503, R"({"error":"the live view is stopping"})"});
}

bool LIVE_CHANNEL::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}
