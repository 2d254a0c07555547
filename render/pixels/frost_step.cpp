// Frost: the bleed rounds and the copy-out, in the order the buffers demand
// (each pass reads one buffer and writes the other).
#include "render/pixels/frost_step.h"

#include <cmath>

#include "render/common/index_from_float.h"
#include "render/pixels/colour_bleed.h"
#include "render/pixels/copy_out.h"

namespace {

// Far beyond any line length; keeps the conversion defined for any input.
constexpr std::int32_t FROST_RADIUS_CAP = 1073741824;

// Takes the row, column and copy functions as arguments so one loop serves both pixel depths. The
// rows pass reads frost_pixels and writes frost_scratch, and the columns pass reads it back, so
// every round starts and ends in frost_pixels.
template <typename Pixel, typename Rows, typename Columns, typename Copy>
void RunFrost(Pixel* frost_pixels, Pixel* frost_scratch, std::int32_t width, std::int32_t height,
              std::int32_t bleed_radius, PF_EffectWorld& output, Rows rows, Columns columns, Copy copy) {
  // Without both buffers nothing is written, not even the copy-out.
  if (frost_pixels == nullptr || frost_scratch == nullptr) return;
  const ColourBleedInputs<Pixel> along_rows{frost_pixels, frost_scratch, width, height, bleed_radius};
  const ColourBleedInputs<Pixel> along_columns{frost_scratch, frost_pixels, width, height, bleed_radius};
  for (int i = 0; i < FROST_BLEED_ITERATIONS; ++i) {
    rows(along_rows);
    columns(along_columns);
  }
  // Copies from frost_pixels because the columns pass writes there last.
  copy(CopyOutInputs<Pixel>{frost_pixels, width, height, &output});
}

}  // namespace

// The scale factor is narrowed to float before the double product, so the result matches the
// float-scaled value.
std::int32_t FrostBleedRadius(double frost_px, double scale_factor) {
  const double product =
      frost_px * static_cast<double>(FROST_BLEED_FACTOR) * static_cast<double>(static_cast<float>(scale_factor));
  // Truncated and clamped to [1, FROST_RADIUS_CAP]. For example, frost_px 2 at scale 1 gives 0.6,
  // which becomes 1.
  return IndexFromFloat<std::int32_t>(product, 1, FROST_RADIUS_CAP);
}

void FrostAndCopyOut16(PF_Pixel16* frost_pixels, PF_Pixel16* frost_scratch, std::int32_t width, std::int32_t height,
                       std::int32_t bleed_radius, PF_EffectWorld& output) {
  RunFrost(frost_pixels, frost_scratch, width, height, bleed_radius, output, BleedColorRows16, BleedColorColumns16,
           CopyOut16);
}

void FrostAndCopyOut8(PF_Pixel8* frost_pixels, PF_Pixel8* frost_scratch, std::int32_t width, std::int32_t height,
                      std::int32_t bleed_radius, PF_EffectWorld& output) {
  RunFrost(frost_pixels, frost_scratch, width, height, bleed_radius, output, BleedColorRows8, BleedColorColumns8,
           CopyOut8);
}
