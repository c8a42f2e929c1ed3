/*
 * Converts cairo pictures to RGB and writes them as PNG in three ways: encoded whole in memory,
 * streamed row by row, or queued for worker threads. The queue has one mutex over all its shared
 * state; `wake_` tells workers of jobs or of the end, and `room_` tells callers that a job is
 * done. A worker cannot throw to the caller, so it stores the first failure, which later calls to
 * add and finish throw. The streaming writer must get exactly its declared number of rows before
 * finish.
 */
#include "host/report/frame_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <csetjmp>
#include <filesystem>
#include <utility>

#include "host/core/host_error.h"
#include "host/system/files.h"

namespace {

// Enough for a few dozen panels at scale 1 or a handful at scale 4.
constexpr size_t QUEUE_BYTES_MAX = 192u << 20;
// Bounds only the number chosen automatically; a caller's own thread count is used as given.
constexpr unsigned WORKERS_MAX = 8;

// `rgb` is the whole picture's buffer, not the rectangle's, so each row is placed by the picture's
// width. The rectangle must already lie inside the picture.
void picture_rgb_rect(cairo_surface_t* picture, const SCREEN_RECT& r, uint8_t* rgb) {
  int width = cairo_image_surface_get_width(picture), stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* out = rgb + (static_cast<size_t>(y) * width + r.x) * 3;
    for (int x = r.x; x < r.x + r.width; ++x) {
      uint32_t argb = row[x];
      // Premultiplied: over black, the colour is the stored value itself.
      *out++ = static_cast<uint8_t>(argb >> 16);
      *out++ = static_cast<uint8_t>(argb >> 8);
      *out++ = static_cast<uint8_t>(argb);
    }
  }
}

}  // namespace

std::vector<uint8_t> picture_rgb(cairo_surface_t* picture) {
  cairo_surface_flush(picture);
  int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  picture_rgb_rect(picture, {0, 0, width, height}, rgb.data());
  return rgb;
}

void picture_rgb_update(cairo_surface_t* picture, const SCREEN_DAMAGE& damage, std::vector<uint8_t>& rgb) {
  cairo_surface_flush(picture);
  SCREEN_RECT whole = {0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)};
  // A buffer of another size cannot hold the picture before, so damage is of no use and everything
  // is converted.
  if (rgb.size() != static_cast<size_t>(whole.width) * whole.height * 3) {
    rgb = picture_rgb(picture);
    return;
  }
  for (const SCREEN_RECT& r : damage.rects) picture_rgb_rect(picture, screen_rect_meet(r, whole), rgb.data());
}

std::string png_rgb_encode(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Unfiltered rows at a low level: for panels as small and as fast to
  // write as any setting tried.
  image.flags = PNG_IMAGE_FLAG_FAST;
  // Encoded in memory, so that a failed write names its reason (libpng's
  // own file writer only says "Write Error").
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  // Room for the largest PNG these dimensions can give. The call then sets `size` to the bytes
  // really used, and the string is cut to that.
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb, width * 3, nullptr)) {
    // The message lives inside `image`, so it is copied before the image is freed.
    std::string reason = image.message;
    png_image_free(&image);
    throw HOST_INPUT_ERROR(path + ": cannot encode the picture: " + reason);
  }
  bytes.resize(size);
  return bytes;
}

void png_rgb_write(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb) {
  if (std::string failure = file_write_new(path, png_rgb_encode(path, width, height, rgb)); !failure.empty())
    throw HOST_INPUT_ERROR(path + ": cannot write the picture: " + failure);
}

struct PNG_STREAM::STATE {
  // Also cleans up when the constructor of PNG_STREAM throws, as its `state_` member is complete
  // by then. The file is null once finish has taken it.
  ~STATE() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  int error = 0;        // errno of the first failed write
  std::string message;  // libpng's, when it failed itself
};

namespace {

// A failed write is only noted, and later output is dropped; rows_write and finish look at `error`
// after libpng returns. EIO stands in when errno was left at 0.
void stream_write(png_structp png, png_bytep data, size_t size) {
  auto* state = static_cast<PNG_STREAM::STATE*>(png_get_io_ptr(png));
  if (!state->error && std::fwrite(data, 1, size, state->file) != size) state->error = errno ? errno : EIO;
}

// Must exist though it does nothing: given a null flush function, libpng would use its own, which
// treats the io pointer as a FILE. Closing the file flushes it.
void stream_flush(png_structp) {}

// libpng does not allow its error function to return. The text is stored first, as the jump back
// into png_call carries only a number.
[[noreturn]] void stream_fail(png_structp png, png_const_charp message) {
  static_cast<PNG_STREAM::STATE*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// Given no warning function, libpng would print warnings to stderr.
void stream_warn(png_structp, png_const_charp) {}

}  // namespace

PNG_STREAM::PNG_STREAM(const std::string& path, int32_t width, int32_t height)
    : state_(std::make_unique<STATE>()), path_(path), width_(width), height_(height) {
  std::string failure;
  state_->file = file_open_new(path, failure);
  if (!state_->file) throw HOST_INPUT_ERROR(path + ": cannot write the picture: " + failure);
  state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_.get(), stream_fail, stream_warn);
  if (state_->png) state_->info = png_create_info_struct(state_->png);
  // Covers both allocations, as `info` stays null when `png` could not be made.
  if (!state_->info) fail("out of memory");
  bool failed = !png_call([&] {
    png_set_write_fn(state_->png, state_.get(), stream_write, stream_flush);
    png_set_IHDR(state_->png, state_->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // As png_rgb_encode writes: unfiltered rows at a low level, sRGB.
    png_set_filter(state_->png, PNG_FILTER_TYPE_BASE, PNG_NO_FILTERS);
    png_set_compression_level(state_->png, 3);
    png_set_sRGB(state_->png, state_->info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(state_->png, state_->info);
  });
  if (failed) fail("cannot encode the picture");
}

// Defined here because the unique_ptr needs the complete STATE to delete it.
PNG_STREAM::~PNG_STREAM() = default;

// Every libpng call that may raise an error goes through here, since the jump target is valid only
// while this function is running. After false the callers end in fail, as the PNG cannot be
// continued.
bool PNG_STREAM::png_call(const std::function<void()>& call) {
  // libpng reports its own errors by jumping back here; nothing between
  // holds anything to destroy.
  if (setjmp(png_jmpbuf(state_->png))) return false;
  call();
  return true;
}

// The most telling reason wins: a system write error, then libpng's message added to `what`, then
// `what` alone.
void PNG_STREAM::fail(const std::string& what) {
  std::string why = state_->error ? file_error_text(state_->error)
                                  : (state_->message.empty() ? what : what + ": " + state_->message);
  throw HOST_INPUT_ERROR(path_ + ": cannot write the picture: " + why);
}

void PNG_STREAM::rows_write(const uint8_t* rgb, int32_t count) {
  // Checked before anything is written: with 96 of 100 rows done, a count of 8 is more than the 4
  // left and fails.
  if (count > height_ - written_) fail("more rows than the picture has");
  bool done = png_call([&] {
    for (int32_t row = 0; row < count; ++row)
      png_write_row(state_->png, rgb + static_cast<size_t>(row) * width_ * 3);
  });
  written_ += count;
  if (!done || state_->error) fail("cannot encode the picture");
}

void PNG_STREAM::finish() {
  if (written_ != height_) fail("it was left with rows missing");
  bool done = png_call([&] { png_write_end(state_->png, state_->info); });
  if (!done || state_->error) fail("cannot encode the picture");
  // Taken out of the state first so that the destructor does not close it again. Closing can fail
  // too, because the last buffered bytes are written only then.
  std::FILE* file = std::exchange(state_->file, nullptr);
  if (std::fclose(file) != 0) {
    state_->error = errno ? errno : EIO;
    fail("cannot close it");
  }
}

FRAME_WRITER::FRAME_WRITER(unsigned threads) {
  // One core is left for the caller: 4 cores give 3 workers, 16 give the maximum of 8, and 0,
  // which means the number is unknown, gives 1.
  if (threads == 0) {
    unsigned cores = std::thread::hardware_concurrency();
    threads = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, WORKERS_MAX);
  }
  // Started in the body, when all members exist, because work locks the mutex at once.
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

// Pictures still queued are dropped, while those being written are completed. A caller that wants
// every file must call finish first.
FRAME_WRITER::~FRAME_WRITER() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Needs `mutex_` held. The error is never cleared, so once a file has failed each later add and
// finish throws.
void FRAME_WRITER::error_check() {
  if (!error_.empty()) throw HOST_INPUT_ERROR(error_);
}

void FRAME_WRITER::add(std::vector<uint8_t> rgb, int32_t width, int32_t height, const std::string& path) {
  JOB job{path, width, height, std::move(rgb)};
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue lets in a picture larger than the whole limit, which could otherwise wait for
  // ever. An error also ends the wait, so that it is reported.
  room_.wait(lock, [&] { return queue_.empty() || queued_bytes_ + job.rgb.size() <= QUEUE_BYTES_MAX || !error_.empty(); });
  error_check();
  queued_bytes_ += job.rgb.size();
  queue_.push_back(std::move(job));
  wake_.notify_one();
}

void FRAME_WRITER::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: a picture taken by a worker has left it but may not be on disk
  // yet, which `busy_` shows.
  room_.wait(lock, [&] { return (queue_.empty() && busy_ == 0) || !error_.empty(); });
  error_check();
}

uint64_t FRAME_WRITER::bytes_written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

void FRAME_WRITER::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    JOB job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    // Compressing and writing run unlocked, so the other workers and the caller can go on
    // meanwhile.
    lock.unlock();
    std::string failure;
    uintmax_t size = 0;
    try {
      png_rgb_write(job.path, job.width, job.height, job.rgb.data());
      std::error_code ignored;
      size = std::filesystem::file_size(job.path, ignored);
    } catch (const HOST_INPUT_ERROR& e) {
      failure = e.what();
    }
    lock.lock();
    --busy_;
    // Subtracted only now, so the limit counts pictures being written as well as those waiting;
    // their pixels are still in memory.
    queued_bytes_ -= job.rgb.size();
    bytes_ += size;
    if (!failure.empty() && error_.empty()) error_ = failure;
    // Both add and finish wait on `room_` for different conditions, so all are woken to check
    // their own.
    room_.notify_all();
  }
}
