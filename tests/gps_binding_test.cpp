// How the map binds the host's two GPS variables, in the order a session
// meets them. The bindings last for the process, so this runs on its own.
#include "tests/support/map_fixture.h"

namespace {

class GpsBinding : public MODULE_TEST {
 protected:
  std::vector<std::string> names_asked() const {
    std::vector<std::string> names;
    for (const HOST_CALL& call : host.calls_to(35)) names.push_back(call.name);
    return names;
  }
  static int32_t click() {
    map_gauge()->x_adjust = map_gauge()->y_adjust = 1.0f;
    return click_area("FlightMap", 2, 115, 130);
  }
  static const TOOLTIP_ARG* args() {
    return static_cast<const TOOLTIP_ARG*>(map_gauge()->mouse_rects[1].api_data);
  }
  void expect_neutral_tooltip() {
    for (int i : {0, 1, 3}) { EXPECT_EQ(args()[i].number(0, 0, nullptr, nullptr, nullptr), 0.0) << i; }
    EXPECT_STREQ(args()[2].text(0, 0, nullptr, nullptr, nullptr), "---");
  }
};

TEST_F(GpsBinding, BoundLazilyOnceAndOnlyByTheirReaders) {
  gps_records_reset(host);
  host.named.clear();
  GPS_RECORDS& gps = gps_records();
  gps.data.ground_speed = 100;
  gps.data.waypoint_count = 3;
  gps.data_plan[0] = drawn_waypoint(0, 0);
  gps.data_plan[1] = drawn_waypoint(0, 5000);
  gps.data_plan[2] = drawn_waypoint(5000, 5000);

  // The tooltip reads but never binds.
  expect_neutral_tooltip();
  EXPECT_TRUE(host.calls().empty());

  // Only the pre-draw notification binds.
  map_predraw(9);
  map_predraw(0);
  EXPECT_TRUE(host.calls().empty());

  // A host without the variable: asked, still unbound, map and tooltip neutral.
  MAP_SURFACE surface(230, 259);
  surface.attach();
  map_surface_element()->header.image_flags |= IMAGE_HOST_STATE;
  map_predraw();
  EXPECT_EQ(names_asked(), std::vector<std::string>{"FS2002 GPS DATA"});
  EXPECT_EQ(map_surface_element()->header.image_flags, 0x26u) << "the state bit is cleared all the same";
  EXPECT_TRUE(surface.white(0, 0));
  EXPECT_FALSE(surface.white(115, 80)) << "no waypoint is drawn";
  expect_neutral_tooltip();

  // A click without either variable asks for both and writes nothing.
  host.calls_clear();
  EXPECT_EQ(click(), 0);
  EXPECT_EQ(names_asked(), (std::vector<std::string>{"FS2002 GPS DATA", "FS2002 GPS DATA REQUEST"}));

  // The data variable appears: the next pre-draw binds it, and later ones
  // never ask again. Drawing never asks for the request.
  host.named["FS2002 GPS DATA"] = &gps.data;
  host.calls_clear();
  map_predraw();
  map_predraw();
  map_predraw();
  EXPECT_EQ(names_asked(), std::vector<std::string>{"FS2002 GPS DATA"});
  EXPECT_NEAR(args()[0].number(0, 0, nullptr, nullptr, nullptr), 194.3844, 1e-9);
  EXPECT_EQ(surface.white_box(100, 90, 130, 112).top, 100) << "the waypoint 5000 m north is drawn";

  // With the data bound, a click asks only for the request, until it is there.
  host.calls_clear();
  EXPECT_EQ(click(), 0);
  EXPECT_EQ(names_asked(), std::vector<std::string>{"FS2002 GPS DATA REQUEST"});
  EXPECT_EQ(gps.request.waypoint_count, 0u) << "nothing written without a request record";
  host.named["FS2002 GPS DATA REQUEST"] = &gps.request;
  host.calls_clear();
  EXPECT_EQ(click(), 0);
  EXPECT_EQ(click(), 0);
  EXPECT_EQ(names_asked(), std::vector<std::string>{"FS2002 GPS DATA REQUEST"});
  EXPECT_EQ(gps.request.waypoint_count, 4u);

  // Once bound, the pointers stay, even if the host withdraws the names.
  host.named.clear();
  host.calls_clear();
  map_predraw();
  click();
  EXPECT_TRUE(names_asked().empty());
}

}  // namespace
