// The module as the host first meets it: the two exports, the gauge table
// and the routines every gauge header shares.
#include <cstring>

#include "tests/support/recording_host.h"

namespace {

// The names and DEFAULT_WIDTHS are matched by index, so a gauge added or moved in one list must be
// added or moved in the other. The spelling counts too, since the names are compared case for
// case: "turn" and "VSI" are as the module has them.
const char* const GAUGE_ORDER[] = {"Attitude", "Control_Surfaces", "Fuel",      "Fuel_Selector",
                                   "Temperature", "Whiskey",       "FlightMap", "Altimetro",
                                   "VSI",        "turn",             "vor1",      "vor2"};
const uint32_t DEFAULT_WIDTHS[] = {100, 100, 100, 50, 100, 100, 276, 302, 302, 302, 302, 302};

TEST(ModuleLinkage, ImportTableAsksForThePanelServicesAndEnds) {
  IMPORT_TABLE* table = tiveron_module().import_table();
  EXPECT_EQ(table->service.id, 0x0000000Fu);
  EXPECT_EQ(table->end.id, 0u);
  EXPECT_EQ(table->end.pointer, nullptr);
}

TEST(ModuleLinkage, LinkageRecord) {
  GAUGESLINKAGE* linkage = tiveron_module().linkage();
  EXPECT_EQ(linkage->module_id, 0x13u);
  EXPECT_EQ(linkage->flags, 0u);
  EXPECT_EQ(linkage->priority, 0u);
  EXPECT_EQ(linkage->version, 0x900u);
  ASSERT_NE(linkage->module_init, nullptr);
  ASSERT_NE(linkage->module_deinit, nullptr);
}

// The null check has to be an ASSERT because the lines after it dereference the pointer. Slot 12,
// one past the last gauge, must be null: the loops in the tests below have no count and stop only
// there.
TEST(ModuleLinkage, TwelveGaugesInTableOrderThenNull) {
  GAUGESLINKAGE* linkage = tiveron_module().linkage();
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(linkage->gauges[i], nullptr) << i;
    EXPECT_STREQ(linkage->gauges[i]->name, GAUGE_ORDER[i]);
    EXPECT_EQ(linkage->gauges[i]->default_width, DEFAULT_WIDTHS[i]) << GAUGE_ORDER[i];
  }
  EXPECT_EQ(linkage->gauges[12], nullptr);
  EXPECT_STREQ(linkage->gauges[11]->name, "vor2");
}

TEST(ModuleLinkage, EveryHeaderHasTheSharedValuesAndRoutines) {
  GAUGESLINKAGE* linkage = tiveron_module().linkage();
  GAUGEHDR* first = linkage->gauges[0];
  // Both tests that walk the table this way run until the null entry, so they take in a new gauge
  // without being changed.
  for (GAUGEHDR* const* g = linkage->gauges; *g; ++g) {
    const GAUGEHDR& h = **g;
    SCOPED_TRACE(h.name);
    EXPECT_EQ(h.version, 800u);
    EXPECT_EQ(h.default_height, 0u);
    EXPECT_EQ(h.x_adjust, 0.0f);
    EXPECT_EQ(h.y_adjust, 0.0f);
    EXPECT_EQ(h.position.x, 0);
    EXPECT_EQ(h.position.y, 0);
    EXPECT_EQ(h.user_data, 0u);
    EXPECT_EQ(h.reserved1, nullptr);
    EXPECT_EQ(h.reserved2, nullptr);
    EXPECT_EQ(h.reserved3, nullptr);
    EXPECT_EQ(h.reserved4, nullptr);
    ASSERT_NE(h.elements, nullptr);
    ASSERT_NE(*h.elements, nullptr);
    // h.elements points to a pointer to the root element, hence the two dereferences. The root's
    // back pointer must name this very header, not merely an equal one, so a root shared by two
    // gauges would fail here.
    EXPECT_EQ((*h.elements)->gauge, *g) << "the root belongs to its own header";
    EXPECT_NE(h.mouse_rects, nullptr);
    // Both sides are booleans, so this works in both directions: "FlightMap" must have a callback
    // and every other gauge must have none.
    EXPECT_EQ(h.callback != nullptr, std::strcmp(h.name, "FlightMap") == 0);
    // The seven routines are compared by address with those of gauge 0, which is trivially equal
    // to itself. A gauge given a routine of its own fails here even if that routine does the same
    // work.
    EXPECT_EQ(h.query, first->query);
    EXPECT_EQ(h.install, first->install);
    EXPECT_EQ(h.initialize, first->initialize);
    EXPECT_EQ(h.update, first->update);
    EXPECT_EQ(h.generate, first->generate);
    EXPECT_EQ(h.draw, first->draw);
    EXPECT_EQ(h.kill, first->kill);
  }
}

class GaugeRoutines : public MODULE_TEST {};

// Whichever header the routine comes from, the host receives the root of
// "Attitude", and install and generate pass their argument on unchanged.
TEST_F(GaugeRoutines, ForwardTheFirstGaugesRootToTheHost) {
  GAUGESLINKAGE* linkage = tiveron_module().linkage();
  uintptr_t attitude_root = reinterpret_cast<uintptr_t>(*linkage->gauges[0]->elements);
  for (GAUGEHDR* const* g = linkage->gauges; *g; ++g) {
    SCOPED_TRACE((*g)->name);
    // Cleared for each gauge, so that the comparison below sees just this header's seven calls.
    host.calls_clear();
    (*g)->query();
    (*g)->install(reinterpret_cast<void*>(uintptr_t{0xC0FFEE}));
    (*g)->initialize();
    (*g)->update();
    (*g)->generate(0xDEADBEEF);
    (*g)->draw();
    (*g)->kill();
    // One entry for each routine in the order called: the service's number, the root, then the
    // argument, or 0 where the routine takes none. The root is that of gauge 0 throughout, even
    // when the routine is reached through "vor2". Comparing whole lists also catches an extra,
    // missing or reordered call.
    std::vector<HOST_CALL> expected = {
        {20, attitude_root, 0, {}},          {21, attitude_root, 0xC0FFEE, {}},
        {22, attitude_root, 0, {}},          {23, attitude_root, 0, {}},
        {24, attitude_root, 0xDEADBEEF, {}}, {25, attitude_root, 0, {}},
        {27, attitude_root, 0, {}},
    };
    EXPECT_EQ(host.calls(), expected);
  }
}

// The service table holds plain function pointers, which cannot carry captured state, so the count
// lives at namespace scope and the test sets it to zero before use.
int other_table_updates = 0;
void GAUGE_CALL other_table_update(ELEMENT_HEADER*) { ++other_table_updates; }

// The routines read the service table at every call: a host may move it.
TEST_F(GaugeRoutines, ReadTheServiceTableAtEveryCall) {
  // A copy of the current table with one entry replaced, so that every other service stays as it
  // was.
  PANELS other = *tiveron_module().import_table()->service.panels;
  other.element_list_update = other_table_update;
  other_table_updates = 0;
  tiveron_module().install_panels(&other);
  tiveron_module().linkage()->gauges[5]->update();
  // From here the update must reach the recording host again. A routine that had kept the table
  // from the first call would raise the counter to 2 and leave no call 23 on record.
  host.reset();
  tiveron_module().linkage()->gauges[5]->update();
  EXPECT_EQ(other_table_updates, 1);
  EXPECT_EQ(host.calls_to(23).size(), 1u);
}

TEST_F(GaugeRoutines, ModuleRoutinesDoNothing) {
  GAUGESLINKAGE* linkage = tiveron_module().linkage();
  // The module's record: its fixed fields, twelve gauges and the NULL.
  GAUGESLINKAGE_OF<12> before;
  std::memcpy(&before, linkage, sizeof before);
  linkage->module_init();
  linkage->module_deinit();
  // The comparison covers the record's own bytes, including the gauge pointers, but not the
  // headers they point to.
  EXPECT_EQ(std::memcmp(&before, linkage, sizeof before), 0);
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
