// Writes the frames of a flight as PNG files while the flight goes on:
// each picture is copied at once, then compressed and written by worker
// threads, so the flight never waits for zlib. Pictures are opaque RGB,
// compressed for speed: most of a panel's pixels are the same from one
// frame to the next, but each frame stands alone, ready for a video tool.
#pragma once

#include <cairo.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/render/screen_damage.h"

class FRAME_WRITER {
 public:
  // `threads` 0: as many as the machine has, less one for the flight.
  explicit FRAME_WRITER(unsigned threads = 0);
  ~FRAME_WRITER();
  FRAME_WRITER(const FRAME_WRITER&) = delete;
  FRAME_WRITER& operator=(const FRAME_WRITER&) = delete;

  // Queues a picture in opaque RGB rows; waits while too many pictures
  // wait already. Throws HOST_INPUT_ERROR if an earlier file could not be
  // written.
  void add(std::vector<uint8_t> rgb, int32_t width, int32_t height, const std::string& path);
  // Waits for every queued file; throws as add does.
  void finish();

  uint64_t bytes_written() const;

 private:
  struct JOB {
    std::string path;
    int32_t width, height;
    std::vector<uint8_t> rgb;
  };
  void work();
  void error_check();

  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, room_;
  std::deque<JOB> queue_;
  size_t queued_bytes_ = 0;
  size_t busy_ = 0;
  bool stopping_ = false;
  std::string error_;
  uint64_t bytes_ = 0;
};

// A picture too large to hold whole, as an opaque RGB PNG written to a new
// file at `path` a few rows at a time, compressed as png_rgb_write
// compresses. Throws HOST_INPUT_ERROR naming the file; the caller removes
// a file left unfinished.
class PNG_STREAM {
 public:
  PNG_STREAM(const std::string& path, int32_t width, int32_t height);
  ~PNG_STREAM();
  PNG_STREAM(const PNG_STREAM&) = delete;
  PNG_STREAM& operator=(const PNG_STREAM&) = delete;

  // The next `count` rows, `width` RGB pixels each.
  void rows_write(const uint8_t* rgb, int32_t count);
  // After the last row.
  void finish();

  struct STATE;

 private:
  bool png_call(const std::function<void()>& call);
  [[noreturn]] void fail(const std::string& what);

  std::unique_ptr<STATE> state_;
  std::string path_;
  int32_t width_, height_, written_ = 0;
};

// One picture as the bytes of an opaque RGB PNG; `path` names it in the
// message of a failure.
std::string png_rgb_encode(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb);

// One picture as an opaque RGB PNG, written straight to `path`.
// Throws HOST_INPUT_ERROR naming the file.
void png_rgb_write(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb);

// The picture's pixels as RGB bytes, un-premultiplied over black.
std::vector<uint8_t> picture_rgb(cairo_surface_t* picture);
// The same into `rgb`, which holds the picture before, converting only
// where `damage` says it changed; all of it when `rgb` is not its size.
void picture_rgb_update(cairo_surface_t* picture, const SCREEN_DAMAGE& damage, std::vector<uint8_t>& rgb);
