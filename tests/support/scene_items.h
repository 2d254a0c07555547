// Shape-layer contents for the scenes of the tests, the benchmarks and the
// frame-parity driver, in layer pixels about the layer's origin. Every
// field a builder leaves alone keeps the host's default.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/scene_desc.h"

namespace scene_items {

inline hostsim::ContentItem Rectangle(double x, double y, double w, double h, double roundness = 0) {
  hostsim::ContentItem r;
  r.kind = hostsim::ContentItem::Kind::RECTANGLE;
  r.position = {x, y};
  r.size = {w, h};
  r.roundness = roundness;
  return r;
}

inline hostsim::ContentItem Ellipse(double x, double y, double w, double h) {
  hostsim::ContentItem e;
  e.kind = hostsim::ContentItem::Kind::ELLIPSE;
  e.position = {x, y};
  e.size = {w, h};
  return e;
}

inline hostsim::ContentItem Star(double x, double y, double points, double outer, double inner,
                                 double outer_roundness = 0, double inner_roundness = 0, double rotation = 0) {
  hostsim::ContentItem s;
  s.kind = hostsim::ContentItem::Kind::STAR;
  s.position = {x, y};
  s.points = points;
  s.outer_radius = outer;
  s.inner_radius = inner;
  s.outer_roundness = outer_roundness;
  s.inner_roundness = inner_roundness;
  s.rotation = rotation;
  return s;
}

// A polygon has no inner vertices: its inner radius and roundness are 0.
inline hostsim::ContentItem Polygon(double x, double y, double points, double outer, double roundness = 0,
                                    double rotation = 0) {
  hostsim::ContentItem p = Star(x, y, points, outer, 0, roundness, 0, rotation);
  p.kind = hostsim::ContentItem::Kind::POLYGON;
  return p;
}

inline hostsim::ContentItem Path(std::vector<std::array<double, 2>> points) {
  hostsim::ContentItem p;
  p.kind = hostsim::ContentItem::Kind::PATH;
  p.path = std::move(points);
  return p;
}

inline hostsim::ContentItem Merge(int mode) {
  hostsim::ContentItem m;
  m.kind = hostsim::ContentItem::Kind::MERGE;
  m.merge_mode = mode;
  return m;
}

// A group of the given shapes followed by a fill, which makes them panes;
// an empty name takes the host's own ("Group 1", ...).
inline hostsim::ContentItem FilledGroup(std::string name, std::vector<hostsim::ContentItem> shapes) {
  hostsim::ContentItem group;
  group.kind = hostsim::ContentItem::Kind::GROUP;
  group.name = std::move(name);
  group.contents = std::move(shapes);
  hostsim::ContentItem fill;
  fill.kind = hostsim::ContentItem::Kind::FILL;
  group.contents.push_back(fill);
  return group;
}

inline hostsim::ContentItem Filled(hostsim::ContentItem shape) { return FilledGroup({}, {std::move(shape)}); }

}  // namespace scene_items
