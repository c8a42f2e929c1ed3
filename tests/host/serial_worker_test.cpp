// Work on a thread of its own: jobs run in the order given, and the first
// that fails stops those after it and is told to the caller, by the next
// job it gives and by finish.
#include "host/report/serial_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "host/core/host_error.h"

namespace {

TEST(SERIAL_WORKER, JobsRunInTheirOrder) {
  std::vector<int> ran;
  SERIAL_WORKER worker(4);
  // More than the bound allows to wait at once: later ones wait for room.
  for (int i = 0; i < 50; ++i) worker.add([&ran, i] { ran.push_back(i); }, 1);
  worker.finish();
  std::vector<int> want(50);
  for (int i = 0; i < 50; ++i) want[i] = i;
  EXPECT_EQ(ran, want);
}

TEST(SERIAL_WORKER, TheFirstFailureStopsTheRestAndIsTold) {
  std::vector<int> ran;
  SERIAL_WORKER worker(1 << 20);
  worker.add([&] { ran.push_back(1); });
  worker.add([] { throw HOST_INPUT_ERROR("sheet.png: cannot write the picture: No space left on device"); });
  worker.add([&] { ran.push_back(3); });
  worker.add([] { throw std::runtime_error("a second failure"); });
  try {
    worker.finish();
    ADD_FAILURE() << "finish said nothing";
  } catch (const HOST_INPUT_ERROR& e) {
    EXPECT_STREQ(e.what(), "sheet.png: cannot write the picture: No space left on device");
  }
  EXPECT_THROW(worker.add([&] { ran.push_back(5); }), HOST_INPUT_ERROR);
  EXPECT_EQ(ran, std::vector<int>{1});
}

}  // namespace
