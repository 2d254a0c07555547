/*
 * Builds the fixed list of named scenes that every build renders, and paints the input layer those
 * renders read. Each builder starts from Base, which sets only frame size and bit depth, and adds
 * effect controls, transforms, masks, content groups or a track matte. FillParityInput uses
 * integer arithmetic only.
 */
#include "parity_scenes.h"

#include <cstdint>
#include <utility>

#include "support/frame_scenes.h"
#include "support/scene_items.h"

namespace frame_parity {

namespace {

using hostsim::ContentItem;
using hostsim::SceneDesc;
using scene_items::Ellipse;
using scene_items::FilledGroup;
using scene_items::Merge;
using scene_items::Path;
using scene_items::Polygon;
using scene_items::Rectangle;
using scene_items::Star;

SceneDesc Base(int width, int height, int depth) {
  SceneDesc d;
  d.width = width;
  d.height = height;
  d.depth = depth;
  return d;
}

// The render tool's demo, its groups named as the tool names them.
SceneDesc Demo(int depth) {
  SceneDesc d = frame_scenes::DemoScene(1280, 720, depth);
  const char* const names[] = {"Slab", "Lens", "Star"};
  // Names are taken by index, so this relies on the demo scene having at most three content items.
  for (std::size_t i = 0; i < d.contents.size(); ++i) d.contents[i].name = names[i];
  return d;
}

// Ellipses that are not circles, a rounded polygon and rounded stars, turned
// by the layer, a group and a parent.
SceneDesc Shapes(int depth, int merge) {
  // merge becomes the Merge item that closes the content list; the names in ParityScenes pair 2,
  // 3, 4 and 5 with add, subtract, intersect and exclude.
  SceneDesc d = Base(640, 360, depth);
  d.controls.light_angle = 120;
  d.controls.refraction = -55;
  d.controls.depth = 50;
  d.controls.dispersion = 80;
  d.controls.splay = 25;
  d.controls.magnify = -20;
  d.transform.position = {40, 20};
  d.transform.rotation = 12;
  d.transform_given = true;
  hostsim::TransformDesc parent;
  parent.position = {280, 160};
  parent.scale = {110, 90};
  parent.rotation = -7;
  d.parents = {parent};
  ContentItem lens = FilledGroup("Lens", {Ellipse(-60, 10, 260, 150)});
  hostsim::TransformDesc turn;
  turn.rotation = 33;
  turn.scale = {120, 95};
  lens.group_transform = turn;
  d.contents = {lens, FilledGroup("Star", {Star(90, -30, 7, 110, 48, 25, -30, 17)}),
                FilledGroup("Prism", {Polygon(-150, -90, 6, 70, 35, 5)}),
                FilledGroup("Bar", {Ellipse(120, 100, 180, 60)}), Merge(merge)};
  return d;
}

SceneDesc Masks(int depth) {
  SceneDesc d = Base(640, 360, depth);
  d.layer_kind = SceneDesc::LayerKind::SOLID;
  d.controls.refraction = 65;
  d.controls.depth = 45;
  d.controls.dispersion = 70;
  d.controls.light_angle = -60;
  hostsim::MaskDesc a;
  a.path = {{60, 40}, {300, 30}, {340, 200}, {200, 310}, {50, 250}};
  hostsim::MaskDesc b;
  b.path = {{380, 60}, {600, 90}, {580, 300}, {420, 280}};
  hostsim::MaskDesc c;
  c.mode = 2;
  c.path = {{150, 130}, {250, 120}, {240, 210}, {160, 200}};
  hostsim::MaskDesc e;
  e.mode = 6;
  e.inverted = true;
  e.path = {{450, 150}, {520, 140}, {530, 220}, {460, 230}};
  // a and b keep MaskDesc's default mode, c and e set modes 2 and 6, and e is also inverted.
  d.masks = {a, b, c, e};
  return d;
}

SceneDesc FreePaths(int depth) {
  SceneDesc d = Base(640, 360, depth);
  d.controls.frost = 35;
  d.controls.refraction = 75;
  d.controls.depth = 30;
  d.contents = {
      FilledGroup("Bolt", {Path({{-250, -120}, {-60, -140}, {-110, -20}, {40, -40}, {-200, 140}, {-150, 10}, {-280, 30}})}),
      FilledGroup("Kite", {Path({{60, -130}, {260, -40}, {200, 150}, {90, 60}})}), Merge(2)};
  return d;
}

SceneDesc Text(int depth, double downsample) {
  SceneDesc d = Base(640, 360, depth);
  d.layer_kind = SceneDesc::LayerKind::TEXT;
  d.text = "Prismora";
  d.font_size = 130;
  d.text_position = {40, 230};
  // At 0.5 the parity tool's Render rounds 640 x 360 to a 320 x 180 world and sends a downsample
  // of 500/1000.
  d.downsample = {downsample, downsample};
  d.controls.refraction = 80;
  d.controls.depth = 35;
  d.controls.dispersion = 70;
  d.controls.magnify = 10;
  return d;
}

SceneDesc ShapeMatte(int depth) {
  SceneDesc d = Base(640, 360, depth);
  d.layer_kind = SceneDesc::LayerKind::SOLID;
  d.controls.refraction = 70;
  d.controls.depth = 50;
  d.controls.dispersion = 60;
  d.controls.magnify = 20;
  hostsim::TrackMatteDesc m;
  m.mode = 1;
  hostsim::MatteShapeDesc disc;
  disc.center = {200, 180};
  disc.size = {230, 170};
  hostsim::MatteShapeDesc box;
  box.ellipse = false;
  box.center = {470, 170};
  box.size = {200, 140};
  m.shapes = {disc, box};
  d.track_matte = m;
  return d;
}

SceneDesc ImageMatte(int depth) {
  SceneDesc d = Base(640, 360, depth);
  d.layer_kind = SceneDesc::LayerKind::SOLID;
  d.downsample = {0.5, 0.5};
  d.controls.refraction = -60;
  d.controls.depth = 40;
  d.controls.frost = 25;
  hostsim::TrackMatteDesc m;
  m.kind = hostsim::TrackMatteDesc::Kind::IMAGE;
  m.mode = 4;
  m.image_width = 300;
  m.image_height = 200;
  m.position = {150, 80};
  m.image_alpha.resize(300 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      // A soft-edged ring: alpha from the squared distance to the centre.
      const int dx = x - 150, dy = y - 100;
      // The doubled dy term squashes the ring vertically: the inner edge lies at |dx| = 70 on the
      // centre row but at |dy| of about 49.5 on the centre column.
      const int r2 = dx * dx + 2 * dy * dy;
      // Alpha is 0 for r2 < 4900 and climbs linearly to 254 just below 6400 (r2 = 5650 gives 750 *
      // 255 / 1500 = 127). It is 255 up to 14400 and 0 beyond, so only the inner edge is soft.
      const int a = r2 < 4900 ? 0 : r2 < 6400 ? (r2 - 4900) * 255 / 1500 : r2 < 14400 ? 255 : 0;
      m.image_alpha[static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x)] = static_cast<unsigned char>(a);
    }
  }
  d.track_matte = m;
  return d;
}

SceneDesc FrostedLens() {
  SceneDesc d = Base(960, 540, 16);
  d.controls.refraction = -60;
  d.controls.depth = 55;
  d.controls.frost = 40;
  d.controls.dispersion = 80;
  d.controls.magnify = -20;
  d.controls.light_angle = 30;
  d.transform.position = {480, 270};
  d.transform.rotation = 12;
  d.transform_given = true;
  ContentItem lens = FilledGroup("Lens", {Ellipse(0, 0, 360, 260)});
  hostsim::TransformDesc wide;
  wide.scale = {140, 100};
  lens.group_transform = wide;
  d.contents = {lens, FilledGroup("Prism", {Polygon(300, 120, 6, 110, 25)})};
  return d;
}

SceneDesc SubtractedWindow() {
  SceneDesc d = Base(960, 540, 8);
  d.downsample = {0.5, 0.5};
  // This is the only scene in draft quality, which Render sends as quality 0, and the only one
  // that sets rim_scale.
  d.draft_quality = true;
  d.controls.refraction = 85;
  d.controls.depth = 30;
  d.controls.splay = 40;
  d.controls.rim_scale = 2.0;
  d.transform.position = {480, 270};
  d.transform_given = true;
  d.contents = {FilledGroup("Window", {Rectangle(0, 0, 640, 380, 60)}), FilledGroup("Star", {Star(0, 0, 8, 140, 90)}),
                Merge(3)};
  return d;
}

}  // namespace

std::vector<ParityScene> ParityScenes() {
  // Each name is the stem of the scene's .frame file and, for text scenes, of its glyph file.
  // Renaming a scene therefore makes compare against an older directory stop with status 2.
  return {
      {"demo-8bit", Demo(8)},
      {"demo-16bit", Demo(16)},
      {"shapes-add-8bit", Shapes(8, 2)},
      {"shapes-subtract-16bit", Shapes(16, 3)},
      {"shapes-intersect-8bit", Shapes(8, 4)},
      {"shapes-exclude-16bit", Shapes(16, 5)},
      {"masks-8bit", Masks(8)},
      {"masks-16bit", Masks(16)},
      {"free-paths-16bit", FreePaths(16)},
      {"text-8bit", Text(8, 1.0)},
      {"text-16bit-half", Text(16, 0.5)},
      {"shape-matte-8bit", ShapeMatte(8)},
      {"image-matte-16bit-half", ImageMatte(16)},
      {"frosted-lens-16bit", FrostedLens()},
      {"subtracted-window-draft-half", SubtractedWindow()},
  };
}

void FillParityInput(hostsim::SimWorld& world) {
  const int w = world.width(), h = world.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // checker flips every 24 pixels in x and in y; stripe marks 5 of every 37 steps along x +
      // 2y, giving diagonal bands.
      const int checker = ((x / 24) + (y / 24)) % 2;
      const int stripe = (x + 2 * y) % 37 < 5 ? 1 : 0;
      // The w > 1 guard avoids dividing by zero for a one-pixel-wide world. Otherwise r runs from
      // 0 at x = 0 to 255 at x = w - 1, and g runs the same way down the rows.
      const std::uint32_t r = static_cast<std::uint32_t>(x) * 255u / static_cast<std::uint32_t>(w > 1 ? w - 1 : 1);
      const std::uint32_t g = static_cast<std::uint32_t>(y) * 255u / static_cast<std::uint32_t>(h > 1 ? h - 1 : 1);
      const std::uint32_t b = stripe != 0 ? 250u : checker != 0 ? 180u : 40u;
      if (world.deep()) {
        PF_Pixel16& p = world.Pixel16(x, y);
        p.alpha = 32768;
        // 8-bit values scale by 32768 / 255, so 255 becomes 32768, the alpha used here, and 128
        // becomes 16448.
        p.red = static_cast<A_u_short>(r * 32768u / 255u);
        p.green = static_cast<A_u_short>(g * 32768u / 255u);
        // Blue scales by 32000 instead and adds x % 7, so it is at most 250 * 32000 / 255 + 6 =
        // 31378, below 32768; the extra term varies the low bits along each row.
        p.blue = static_cast<A_u_short>(b * 32000u / 255u + static_cast<std::uint32_t>(x % 7));
      } else {
        PF_Pixel8& p = world.Pixel8(x, y);
        p.alpha = 255;
        p.red = static_cast<A_u_char>(r);
        p.green = static_cast<A_u_char>(g);
        p.blue = static_cast<A_u_char>(b);
      }
    }
  }
}

}  // namespace frame_parity
