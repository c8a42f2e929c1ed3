/*
 * Passes work between server threads and the live loop under one mutex, with a condition variable
 * for each direction. Requests go in through a queue and are answered through their promises;
 * pictures, states and notices go out by number, and each page's cursor tells which of them it
 * still lacks. A page has to join before its messages are queued, and closing wakes both sides.
 */
#include "host/live/live_channel.h"

#include <nlohmann/json.hpp>

#include <utility>

std::optional<std::future<LIVE_REPLY>> LIVE_CHANNEL::submit(const LIVE_INPUT& input) {
  std::lock_guard lock(mutex_);
  if (closed_ || queue_.size() >= LIVE_QUEUE_MAX) return std::nullopt;
  // Tested after the queue's limit, so with a full queue even a page that does not watch gets null
  // rather than the 403.
  if (!input.page || !pages_.count(*input.page)) {
    std::promise<LIVE_REPLY> refused;
    refused.set_value({403, nlohmann::json{{"error", "this page does not watch the panel, so it cannot drive it: at most " +
                                                         std::to_string(LIVE_PAGES_MAX) +
                                                         " pages watch at once; close one and load this page again"}}
                                .dump()});
    return refused.get_future();
  }
  queue_.push_back({input, {}});
  // Taken while the lock is held: once it is released, the loop may move the request out of the
  // queue.
  std::future<LIVE_REPLY> reply = queue_.back().reply.get_future();
  input_.notify_one();
  return reply;
}

std::optional<LIVE_WATCH> LIVE_CHANNEL::page_join() {
  std::lock_guard lock(mutex_);
  if (closed_ || pages_.size() >= LIVE_PAGES_MAX) return std::nullopt;
  LIVE_WATCH watch;
  // Not to be guessed from another page's, and whole in a JavaScript number.
  do watch.page = page_numbers_() >> 11;
  while (watch.page == 0 || pages_.count(watch.page));
  pages_.insert(watch.page);
  ++pages_joined_;
  // Picture and state stay at 0, so the first wait returns the latest of both; starting notices at
  // the current number skips the old ones.
  watch.cursor.notice = notice_number_;
  input_.notify_one();
  return watch;
}

void LIVE_CHANNEL::page_leave(uint64_t page) {
  std::lock_guard lock(mutex_);
  pages_.erase(page);
  input_.notify_one();
}

std::set<uint64_t> LIVE_CHANNEL::pages() const {
  std::lock_guard lock(mutex_);
  return pages_;
}

uint64_t LIVE_CHANNEL::pages_joined() const {
  std::lock_guard lock(mutex_);
  return pages_joined_;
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
  // A page at notice 2 when the number is 20 gets 5 to 20: with 16 kept, 3 and 4 are gone, and the
  // cursor still moves to 20.
  for (const auto& [number, notice] : notices_)
    if (number > cursor.notice) update.notices.push_back(notice);
  cursor.notice = notice_number_;
  return update;
}

void LIVE_CHANNEL::wait_input(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  // The count of joins shows a change that the size hides, when one page leaves and another joins.
  uint64_t joined = pages_joined_;
  size_t watching = pages_.size();
  input_.wait_until(lock, until,
                    [&] { return closed_ || !queue_.empty() || pages_joined_ != joined || pages_.size() != watching; });
}

std::deque<LIVE_REQUEST> LIVE_CHANNEL::take() {
  std::lock_guard lock(mutex_);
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
    // Emptied under the same lock that sets closed_, so no request can be queued afterwards and
    // left unanswered.
    left = std::exchange(queue_, {});
    input_.notify_all();
    output_.notify_all();
  }
  // Answered outside the lock, so a woken thread can use the channel at once.
  for (LIVE_REQUEST& request : left) request.reply.set_value({503, R"({"error":"the live view is stopping"})"});
}

bool LIVE_CHANNEL::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}
