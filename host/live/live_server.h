// The live view's web server, on Boost.Beast: the page and its scripts,
// the message endpoint, and the stream of pictures and state. One thread
// answers every connection without waiting on any, so no number of idle,
// slow or half-closed connections keeps a page waiting: each request must
// come whole within LIVE_REQUEST_SECONDS, a client holds at most
// LIVE_CONNECTIONS_PER_CLIENT connections (past that its oldest idle one
// is let go), pipelined requests are answered in order, and every refusal
// says why.
//
// It answers only requests addressed to it: the Host header must name the
// address and port it serves, and an Origin, when a browser sends one,
// must be that same address, so no other web page can drive the panel
// through the user's browser. It serves its own assets from memory and
// nothing else: no path from a request reaches the file system. Messages
// are bounded in size and rate, and the streams in number (LIVE_PAGES_MAX).
//
//   GET  /           the page (/live.js, /live.css beside it)
//   POST /input      one message (live_messages.h); the answer is JSON
//   GET  /stream     the schema of the messages (live_messages.h) and the
//                    page's number, which its messages carry, then
//                    pictures, state and notices as they come: records of
//                    a 4-byte little-endian length of a JSON header, a
//                    4-byte length of a payload (a PNG, or none), then both
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "host/live/live_channel.h"

constexpr int LIVE_PORT_DEFAULT = 8080;
// The next free port is taken when the one asked for is busy, this far on.
constexpr int LIVE_PORT_TRIES = 20;
constexpr int LIVE_MESSAGES_PER_SECOND = 200;
constexpr int LIVE_REQUEST_SECONDS = 10;
constexpr int LIVE_CONNECTIONS_PER_CLIENT = 128;
constexpr int LIVE_CONNECTIONS_MAX = 512;

class LIVE_SERVER {
 public:
  // Binds at once: throws HOST_INPUT_ERROR when no port of the range is
  // free or the address cannot be bound.
  LIVE_SERVER(LIVE_CHANNEL& channel, const std::string& address, int port);
  ~LIVE_SERVER();
  LIVE_SERVER(const LIVE_SERVER&) = delete;
  LIVE_SERVER& operator=(const LIVE_SERVER&) = delete;

  int port() const { return port_; }
  std::string url() const;
  // Serves on a thread of its own until stop().
  void start();
  void stop();

 private:
  struct IMPL;
  std::unique_ptr<IMPL> impl_;
  int port_ = 0;
  std::thread thread_;
};

// Whether a request's Host (and Origin, when given) name the server at
// `address`:`port`; `why` says what is wrong when not.
bool live_request_addressed(const std::string& address, int port, const std::string& host,
                            const std::string* origin, std::string& why);
