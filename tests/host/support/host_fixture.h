// The TIVERON module run through gaugehost's core on the default panel,
// with bitmap sizes from the module's catalogue, so these tests need no
// artwork.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/core/gauge_host.h"
#include "host/core/module_library.h"

#include "host/core/module_resources.h"
#include "host/render/bitmap_library.h"
#include "host/render/panel_renderer.h"
#include "tests/support/tiveron_module.h"

BITMAP_SIZE_LOOKUP catalogue_sizes();
// Stand-ins of the catalogue's sizes, each a colour of its own framed in
// black, for tests of drawing that do not look at the artwork.
BITMAP_LIBRARY::SOURCE catalogue_bitmaps();

// Where the tests' scenarios start.
constexpr double START_LAT = 47.5, START_LON = -122.3;

// A scenario's text: its start flying `heading` at 100 kt and 3,000 ft,
// with `start_extra` fields in that keyframe, `keyframes` after it, and
// `rest`, the scenario's fields after the keyframes.
std::string flight_text(double heading, const std::string& start_extra, const std::string& keyframes,
                        double duration = 30, const std::string& rest = "");

struct SCREEN_POINT {
  int32_t x, y;
};

class HOST_TEST : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The TIVERON module loaded anew on the default panel at scale 1.
  static std::unique_ptr<GAUGE_HOST> host_make();

  // The gauge of that name on a window (0: the main window).
  GAUGE_INSTANCE& gauge(const std::string& name, size_t window = 0) const;
  const ELEMENT_STATE& state(const std::string& name, int element, size_t window = 0) const;
  // The screen pixel that shows a point of a gauge's background.
  SCREEN_POINT screen_point(const std::string& name, double x, double y, size_t window = 0) const;
  bool window_visible(uint32_t id) const;
  void set(uint32_t token, double value) { token_store_set(host->tokens(), token, value); }
  void frames(int count);
  // The VOR courses at 0 and both receivers tuned to a station ahead on
  // that course (or, not `tuned`, to none), for an aircraft at the start
  // at 3,000 ft, with `failed` as the failures.
  void vor_receivers_tune(bool tuned, const FAILURE_SET& failed);

  std::unique_ptr<GAUGE_HOST> host;
};

// A host test that draws too: with the module's own bitmaps, or with the
// catalogue's stand-ins.
class HOST_DRAWING_TEST : public HOST_TEST {
 protected:
  enum BITMAPS { MODULE_BITMAPS, CATALOGUE_STAND_INS };
  void drawing_start(BITMAPS which);

  std::unique_ptr<MODULE_RESOURCES> resources;
  std::unique_ptr<BITMAP_LIBRARY> bitmaps;
  FONT_LIBRARY fonts;
  std::unique_ptr<PANEL_RENDERER> renderer;
};
