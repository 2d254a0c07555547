// Whole-frame scenes at any frame size, laid out for the render tool's
// 1280x720 demo composition and scaled by the frame's width: the demo, its
// pass-through twin and a lone rounded box. The benchmarks time and hash
// them at 1080p and 4K; the frame-parity driver renders the demo at its own
// size.
#pragma once
#include <vector>

#include "hostsim/scene_desc.h"
#include "support/scene_items.h"

namespace frame_scenes {

// The demo's rounded slab, lens and rounded 5-point star, scaled by k.
inline std::vector<hostsim::ContentItem> DemoContents(double k) {
  using scene_items::Ellipse;
  using scene_items::Filled;
  using scene_items::Rectangle;
  using scene_items::Star;
  return {Filled(Rectangle(-330 * k, -40 * k, 420 * k, 300 * k, 48 * k)),
          Filled(Ellipse(170 * k, -90 * k, 300 * k, 300 * k)),
          Filled(Star(300 * k, 190 * k, 5, 150 * k, 70 * k, 10))};
}

// The demo's frame with no contents yet: an adjustment shape layer the size
// of the composition, its origin at the frame centre, under the demo's
// controls (refraction, magnify, splay, dispersion and the rim).
inline hostsim::SceneDesc DemoFrame(int width, int height, int depth) {
  hostsim::SceneDesc d;
  d.width = width;
  d.height = height;
  d.depth = depth;
  d.adjustment = true;
  d.transform.position = {width / 2.0, height / 2.0};
  d.transform_given = true;
  d.controls.refraction = 70;
  d.controls.depth = 40;
  d.controls.dispersion = 60;
  d.controls.light_intensity = 100;
  d.controls.light_angle = -45;
  d.controls.magnify = 15;
  d.controls.splay = 10;
  return d;
}

inline hostsim::SceneDesc DemoScene(int width, int height, int depth) {
  hostsim::SceneDesc d = DemoFrame(width, height, depth);
  d.contents = DemoContents(width / 1280.0);
  return d;
}

// The demo with every control that draws turned off: the frame every other
// one is measured against.
inline hostsim::SceneDesc PassThroughScene(int width, int height, int depth) {
  hostsim::SceneDesc d = DemoScene(width, height, depth);
  d.controls.refraction = 0;
  d.controls.magnify = 0;
  d.controls.frost = 0;
  d.controls.light_intensity = 0;
  return d;
}

// One rounded box half the frame's size in its middle, under the default
// controls.
inline hostsim::SceneDesc RoundedBoxScene(int width, int height, int depth) {
  hostsim::SceneDesc d = DemoFrame(width, height, depth);
  d.controls = hostsim::ControlsDesc{};
  d.contents = {scene_items::Filled(scene_items::Rectangle(0, 0, width / 2.0, height / 2.0, 48 * (width / 1280.0)))};
  return d;
}

}  // namespace frame_scenes
