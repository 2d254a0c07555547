/*
 * Checks DecidePaneSources, which takes a RenderSettings and a layer object type and returns the
 * PaneSources flags that choose how the panes are drawn. It can also write back into the settings:
 * choosing the matte clears slots_are_masks. Each test builds settings with Adjustment, changes a
 * few fields and reads the flags back. The cases fix the order of the decisions. A text layer with
 * no slots wins first. Next comes a matte from a read record with sizes that are positive as
 * signed values. Last come the path, analytic or scanline roads, picked by slot kinds, merge mode,
 * vector layer and mask flag.
 */
#include "render/frame/pane_sources.h"

#include <gtest/gtest.h>

#include "host/aegp_types.h"

namespace {

// Builds settings for an adjustment layer whose record was read, with every slot of one kind. It
// writes at most the first 8 slots, while shape_count keeps whatever value is given.
RenderSettings Adjustment(std::uint32_t shape_count, std::uint32_t kind, std::uint32_t merge_mode) {
  RenderSettings s;
  s.record_read = true;
  s.is_adjustment_layer = 1;
  s.shape_count = shape_count;
  s.merge_mode = merge_mode;
  for (std::uint32_t i = 0; i < shape_count && i < 8; ++i) s.slots[i].kind = kind;
  return s;
}

// Shape count 0 and a valid 10 x 10 matte: the TEXT type still wins over the matte, and text also
// sets raster_source.
TEST(PaneSourcesTest, TextIsDecidedFirst) {
  RenderSettings s = Adjustment(0, SHAPE_BOX, 0);
  s.matte_valid = 1;
  s.matte_width = 10;
  s.matte_height = 10;
  const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_TEXT);
  EXPECT_TRUE(f.text_source);
  EXPECT_FALSE(f.matte_source);
  EXPECT_TRUE(f.raster_source);
  // Not a text layer: the matte is used and the mask flag dropped.
  RenderSettings m = Adjustment(0, SHAPE_BOX, 0);
  m.matte_valid = 1;
  m.matte_width = 10;
  m.matte_height = 10;
  m.slots_are_masks = 1;
  // m is passed by reference and changed by the call, which is why m.slots_are_masks is read after
  // it.
  const PaneSources g = DecidePaneSources(m, AEGP_ObjectType_AV);
  EXPECT_TRUE(g.matte_source);
  EXPECT_EQ(m.slots_are_masks, 0u);
  // shapes_supersampled stays off once the matte is chosen, even though the mask flag was set
  // before the call.
  EXPECT_FALSE(g.shapes_supersampled);
}

// Two slots on a VECTOR layer. Merge modes 2 and 3 give a path source only on a vector layer, mode
// 4 does not, and mode 2 supersamples shapes whether or not the layer is a vector layer.
TEST(PaneSourcesTest, PathRoadsByMergeMode) {
  struct Case {
    std::uint32_t kind, merge;
    std::uint32_t vector_layer;
    bool path_source, shapes_supersampled;
  };
  const Case cases[] = {
      {SHAPE_PATH, 3, 1, true, false},   // subtract of paths on a shape layer: raster path road
      {SHAPE_PATH, 4, 1, false, false},  // intersect: analytic road
      {SHAPE_PATH, 2, 1, true, true},
      {SHAPE_PATH, 2, 0, false, true},   // not a vector layer: scanline road
      {SHAPE_BOX, 1, 1, false, false},   // analytic
  };
  for (const Case& c : cases) {
    // The trace shows only the merge mode, which rows three and four share; the vector flag tells
    // them apart.
    SCOPED_TRACE(c.merge);
    RenderSettings s = Adjustment(2, c.kind, c.merge);
    s.is_vector_layer = c.vector_layer;
    const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_VECTOR);
    EXPECT_EQ(f.path_source, c.path_source);
    EXPECT_EQ(f.shapes_supersampled, c.shapes_supersampled);
  }
}

// A mask slot list with merge mode 1 gives no raster source and supersamples shapes but not paths.
TEST(PaneSourcesTest, MasksTakeTheScanlineRoad) {
  RenderSettings s = Adjustment(1, SHAPE_PATH, 1);
  s.slots_are_masks = 1;
  const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_AV);
  EXPECT_FALSE(f.raster_source);
  EXPECT_TRUE(f.shapes_supersampled);
  EXPECT_FALSE(f.paths_supersampled);
}

// Width 0x80000000 or height 0xFFFFFFFF fails like 0. A record that was not read, or matte_valid
// 0, also rules the matte out.
TEST(PaneSourcesTest, MatteNeedsARecordAndSizesThatArePositiveAsSigned) {
  struct Case {
    bool record_read;
    std::uint32_t valid, width, height;
    bool matte_source;
  };
  const Case cases[] = {
      {true, 1, 10, 10, true},
      {false, 1, 10, 10, false},
      {true, 0, 10, 10, false},
      {true, 1, 0, 10, false},
      {true, 1, 10, 0, false},
      {true, 1, 0x80000000u, 10, false},  // negative as a signed count
      {true, 1, 10, 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    // Merge mode 4 keeps the paths themselves off the scanline road.
    RenderSettings s = Adjustment(1, SHAPE_PATH, 4);
    s.slots_are_masks = 1;
    s.record_read = c.record_read;
    s.matte_valid = c.valid;
    s.matte_width = c.width;
    s.matte_height = c.height;
    const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_AV);
    EXPECT_EQ(f.matte_source, c.matte_source) << c.record_read << " " << c.width << " " << c.height;
    // raster_source follows the matte alone here, since merge mode 4 gives the paths no raster
    // source.
    EXPECT_EQ(f.raster_source, c.matte_source);
    // Masks stay masks, and take the scanline road, unless the matte wins.
    EXPECT_EQ(s.slots_are_masks, c.matte_source ? 0u : 1u);
    EXPECT_EQ(f.shapes_supersampled, !c.matte_source);
  }
}

// Three path slots on a vector layer. Mode 1 gives the path source and both kinds of
// supersampling; mode 3 gives only the path source. A box in slot 1 removes everything, and the
// mask flag leaves only shape supersampling.
TEST(PaneSourcesTest, PathFlagsNeedEverySlotAPathAndMergeModesCompareUnsigned) {
  struct Case {
    std::uint32_t merge;
    bool box_in_slot_1;
    std::uint32_t masks;
    bool path_source, shapes_supersampled, paths_supersampled;
  };
  const Case cases[] = {
      {1, false, 0, true, true, true},
      {3, false, 0, true, false, false},
      {0xFFFFFFFFu, false, 0, false, false, false},  // not -1
      {1, true, 0, false, false, false},             // one box among the paths
      {1, false, 1, false, true, false},             // masks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.merge << " " << c.box_in_slot_1 << " " << c.masks);
    RenderSettings s = Adjustment(3, SHAPE_PATH, c.merge);
    s.is_vector_layer = 1;
    s.slots_are_masks = c.masks;
    if (c.box_in_slot_1) s.slots[1].kind = SHAPE_BOX;
    const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_VECTOR);
    EXPECT_EQ(f.path_source, c.path_source);
    // In every row of this table raster_source goes with path_source.
    EXPECT_EQ(f.raster_source, c.path_source);
    EXPECT_EQ(f.shapes_supersampled, c.shapes_supersampled);
    EXPECT_EQ(f.paths_supersampled, c.paths_supersampled);
  }
}

// The matte sizes are tested as signed values, the merge mode as unsigned.
TEST(PaneSourcesTest, SignedMatteSizesAndUnsignedMergeMode) {
  RenderSettings m = Adjustment(0, SHAPE_BOX, 0);
  m.matte_valid = 1;
  m.matte_width = 0x80000000u;
  m.matte_height = 10;
  EXPECT_FALSE(DecidePaneSources(m, AEGP_ObjectType_AV).matte_source);
  m.matte_width = 10;
  m.matte_height = 0xFFFFFFFFu;
  EXPECT_FALSE(DecidePaneSources(m, AEGP_ObjectType_AV).matte_source);
  // Height 1, the smallest positive size, passes; only zero and sizes negative as signed values
  // are cut.
  m.matte_height = 1;
  EXPECT_TRUE(DecidePaneSources(m, AEGP_ObjectType_AV).matte_source);
  // With both sizes valid, an unread record alone turns the matte off.
  m.record_read = false;
  EXPECT_FALSE(DecidePaneSources(m, AEGP_ObjectType_AV).matte_source);

  // 0xFFFFFFFF compared unsigned is a large mode that matches no road, so two path slots get no
  // path source and no supersampling.
  RenderSettings p = Adjustment(2, SHAPE_PATH, 0xFFFFFFFFu);
  p.is_vector_layer = 1;
  const PaneSources f = DecidePaneSources(p, AEGP_ObjectType_VECTOR);
  EXPECT_FALSE(f.path_source);
  EXPECT_FALSE(f.shapes_supersampled);
  EXPECT_FALSE(f.paths_supersampled);
}

// Text needs an empty slot list; a mixed slot list is no path road.
TEST(PaneSourcesTest, TextNeedsNoSlotsAndPathsNeedEverySlot) {
  RenderSettings t = Adjustment(1, SHAPE_BOX, 0);
  // A single box slot is enough to deny text_source on a TEXT layer.
  EXPECT_FALSE(DecidePaneSources(t, AEGP_ObjectType_TEXT).text_source);
  RenderSettings p = Adjustment(2, SHAPE_PATH, 1);
  p.is_vector_layer = 1;
  // An ellipse in slot 1 turns every path and raster flag off under mode 1. Switching it back to a
  // path turns all four on.
  p.slots[1].kind = SHAPE_ELLIPSE;
  const PaneSources f = DecidePaneSources(p, AEGP_ObjectType_VECTOR);
  EXPECT_FALSE(f.path_source || f.shapes_supersampled || f.paths_supersampled || f.raster_source);
  p.slots[1].kind = SHAPE_PATH;
  const PaneSources g = DecidePaneSources(p, AEGP_ObjectType_VECTOR);
  EXPECT_TRUE(g.path_source && g.raster_source && g.shapes_supersampled && g.paths_supersampled);
}

// is_adjustment_layer 0 denies every source, even text on a TEXT layer with an empty slot list.
TEST(PaneSourcesTest, NothingOnANonAdjustmentLayer) {
  RenderSettings s = Adjustment(0, SHAPE_BOX, 0);
  s.is_adjustment_layer = 0;
  const PaneSources f = DecidePaneSources(s, AEGP_ObjectType_TEXT);
  EXPECT_FALSE(f.text_source || f.matte_source || f.path_source || f.raster_source);
}

}  // namespace
