// The demo frame's pieces for the stage benchmarks, at 1920x1080: the
// analytic panes of the demo's rounded rectangle, ellipse and rounded
// 5-point star (the render tool's 1280x720 layout scaled by 1.5), their
// planes, and a shading set-up over an opaque patterned input.
#pragma once
#include <cstdint>
#include <vector>

#include "render/pixels/refraction_shading.h"
#include "render/shapes/shape_distance_field.h"
#include "render/shapes/shape_primitive.h"
#include "render/surface/pane_centre.h"
#include "render/surface/shading_height.h"

namespace demo_stages {

// Every plane and pixel buffer in these benchmarks is sized from W and H, so changing them resizes
// the whole fixture. The shape positions below are still written for this size, so they would not
// move with it.
constexpr std::int32_t W = 1920;
constexpr std::int32_t H = 1080;

// The demo's shapes at 1.5 times the render tool's 1280x720 layout.
int DemoPrimitives(ShapePrimitive* prims) {
  // Every offset and size is multiplied by k. For example, the box centre lands at x = 959.5 - 330
  // * 1.5 = 464.5 and y = 539.5 - 60 = 479.5. Its half sizes come out at 315 x 225 and its corner
  // radius at 72.
  const float k = 1.5f;
  const float cx = 960.0f - 0.5f, cy = 540.0f - 0.5f;
  prims[0].kind = SHAPE_BOX;
  prims[0].center_x = cx - 330 * k;
  prims[0].center_y = cy - 40 * k;
  prims[0].half_width = 210 * k;
  prims[0].half_height = 150 * k;
  prims[0].corner_radius = 48 * k;
  // Both half sizes are 225, so this ellipse is drawn as a circle.
  prims[1].kind = SHAPE_ELLIPSE;
  prims[1].center_x = cx + 170 * k;
  prims[1].center_y = cy - 90 * k;
  prims[1].half_width = 150 * k;
  prims[1].half_height = 150 * k;
  // The star's outer radius is 225 and its inner radius is 105. points and outer_roundness are the
  // only values here that are not multiplied by k.
  prims[2].kind = SHAPE_STAR;
  prims[2].center_x = cx + 300 * k;
  prims[2].center_y = cy + 190 * k;
  prims[2].outer_radius = 150 * k;
  prims[2].inner_radius = 70 * k;
  prims[2].points = 5;
  prims[2].outer_roundness = 10;
  // Returns the number of slots filled. The caller's array must hold at least three primitives.
  return 3;
}

struct Planes {
  FloatPlane depth, distance, height;
  Planes() {
    AllocateFloatPlane(depth, W, H);
    AllocateFloatPlane(distance, W, H);
    AllocateFloatPlane(height, W, H);
  }
  // Rebuilds depth, distance and height from the three demo shapes, using a value-initialised slot
  // table. A benchmark can call it again to restore the planes before a pass that rewrites them.
  void Field() {
    ShapePrimitive prims[MAX_SHAPE_SLOTS];
    const ShapeSlot slots[MAX_SHAPE_SLOTS] = {};
    const int n = DemoPrimitives(prims);
    ShapeDistanceField(0, n, prims, n, slots, depth, distance, &height);
  }
};

// The same set-up is used for both PF_Pixel8 and PF_Pixel16. The constructor does all the work, so
// a benchmark loop only runs the pass itself.
template <typename Pixel>
struct Frame {
  std::vector<Pixel> in_pixels, out_pixels, frost, scratch;
  PF_EffectWorld input{}, output{};
  Planes planes;
  RefractionShadingInputs<Pixel> in;
  PaneCentre centre;

  Frame() : in_pixels(static_cast<std::size_t>(W) * H), out_pixels(in_pixels.size()), frost(in_pixels.size()),
            scratch(in_pixels.size()) {
    // full is the opaque channel maximum. It is 32768 when a pixel is 8 bytes (16-bit channels)
    // and 255 otherwise.
    const std::int32_t full = sizeof(Pixel) == 8 ? 32768 : 255;
    for (std::int32_t y = 0; y < H; ++y) {
      for (std::int32_t x = 0; x < W; ++x) {
        Pixel& p = in_pixels[static_cast<std::size_t>(y) * W + x];
        p.alpha = static_cast<decltype(p.alpha)>(full);
        // Each channel wraps modulo full + 1, so it stays within 0..full. At 8 bits, x = 10 and y
        // = 0 give red = 370 % 256 = 114.
        p.red = static_cast<decltype(p.red)>((x * 37 + y * 11) % (full + 1));
        p.green = static_cast<decltype(p.green)>((x * 13 + y * 29 + 80) % (full + 1));
        // Dividing x and y by 4 makes blue change in 4x4 blocks instead of per pixel.
        p.blue = static_cast<decltype(p.blue)>(((x / 4) * 53 + (y / 4) * 7 + 30) % (full + 1));
      }
    }
    for (PF_EffectWorld* w : {&input, &output}) {
      w->width = W;
      w->height = H;
      // rowbytes has no padding. input and output point into vectors owned by this Frame.
      w->rowbytes = W * static_cast<A_long>(sizeof(Pixel));
    }
    input.data = in_pixels.data();
    output.data = out_pixels.data();
    // The order matters. The field must exist before PrepareShadeHeight reworks height from depth,
    // and before the centre is found from depth. in holds pointers into this object, so a copied
    // Frame would still point at the original.
    planes.Field();
    PrepareShadeHeight(planes.depth, planes.height, false, false);
    centre = FindPaneCentre(planes.depth);
    in.input = &input;
    in.output = &output;
    in.shade_height = &planes.height;
    in.pane_distance = &planes.distance;
    in.pane_depth = &planes.depth;
    in.scale_factor = 2.0;
    in.depth_px = 80.0;
    in.refraction = 70.0;
    in.magnify = 15.0;
    in.splay = 10.0;
    in.dispersion = 60.0;
    in.pane_centre_x = centre.pane_centre_x;
    in.pane_centre_y = centre.pane_centre_y;
    // Matches the three shapes that DemoPrimitives returns.
    in.shape_count = 3;
  }
};

}  // namespace demo_stages
