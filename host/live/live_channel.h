// Where the live loop and the server's threads meet. The page's messages
// wait in a short queue for the loop, each with a promise of its answer;
// the loop's pictures, state and notices wait for the page as the latest
// of each, so a slow or vanished browser skips pictures rather than
// piling them up. The loop never waits on a server thread.
//
// Each page that watches the stream holds a number of its own, which it
// sends with every message: a message of no page that watches (a page
// turned away because enough watch already, one gone) is refused before
// the loop sees it. A page that comes in hears only of what happens from
// then on: the latest picture and state, and the notices after them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/live/live_messages.h"
#include "host/report/frame_tiles.h"

struct LIVE_REPLY {
  int status = 200;   // as HTTP has it: 400 for a message refused
  std::string body;   // JSON
};

struct LIVE_REQUEST {
  LIVE_INPUT input;
  std::promise<LIVE_REPLY> reply;
};

// One picture of the whole screen, as tiles shared with the pictures
// before it where they did not change.
struct LIVE_PICTURE {
  uint64_t number = 0;
  int32_t width = 0, height = 0;
  double scale = 1;  // picture pixels per screen pixel
  int32_t screen_width = 0, screen_height = 0;  // the panel's screen
  std::shared_ptr<const FRAME_TILES> tiles;
  // The last message the loop had acted on when it drew this, so the page
  // can tell when what it asked for is on screen.
  uint64_t input_id = 0;
};

// What a page has been sent so far.
struct LIVE_CURSOR {
  uint64_t picture = 0, state = 0, notice = 0;
};

struct LIVE_UPDATE {
  std::shared_ptr<const LIVE_PICTURE> picture;  // newer than the cursor's, or null
  std::optional<std::string> state;             // JSON
  std::vector<std::string> notices;             // JSON each, oldest first
};

constexpr size_t LIVE_QUEUE_MAX = 64;
constexpr size_t LIVE_NOTICES_KEPT = 16;
// Pages that watch at once: each costs a stream of pictures.
constexpr size_t LIVE_PAGES_MAX = 4;

// A page let in: its number, and where its stream starts.
struct LIVE_WATCH {
  uint64_t page = 0;
  LIVE_CURSOR cursor;
};

class LIVE_CHANNEL {
 public:
  // The page's side. Null when the queue is full or the channel closed; a
  // message of no page that watches is answered at once, refused.
  std::optional<std::future<LIVE_REPLY>> submit(const LIVE_INPUT& input);
  // A page starts watching, or is turned away (null) while LIVE_PAGES_MAX
  // watch; it stops when its stream ends.
  std::optional<LIVE_WATCH> page_join();
  void page_leave(uint64_t page);
  // Waits until there is something newer than `cursor`, the channel is
  // closed, or `timeout` passes; moves the cursor past what it returns.
  LIVE_UPDATE wait(LIVE_CURSOR& cursor, std::chrono::milliseconds timeout);

  // The loop's side. Waits until a message comes or `until`.
  void wait_input(std::chrono::steady_clock::time_point until);
  std::deque<LIVE_REQUEST> take();
  // The pages watching now, and how many have come in since the start,
  // so the loop can tell a page came even when one left meanwhile.
  std::set<uint64_t> pages() const;
  uint64_t pages_joined() const;
  void picture_publish(std::shared_ptr<const LIVE_PICTURE> picture);
  void state_publish(std::string json);
  void notice_publish(std::string json);

  void close();
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable input_, output_;
  std::deque<LIVE_REQUEST> queue_;
  std::shared_ptr<const LIVE_PICTURE> picture_;
  std::string state_;
  uint64_t state_number_ = 0;
  std::deque<std::pair<uint64_t, std::string>> notices_;
  uint64_t notice_number_ = 0;
  std::set<uint64_t> pages_;
  uint64_t pages_joined_ = 0;
  std::mt19937_64 page_numbers_{std::random_device{}()};
  bool closed_ = false;
};
