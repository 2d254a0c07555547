// One scanline of a fill, from its crossings to the row: the spans that
// sorted crossings enclose by the nonzero or the even-odd rule, and the
// writer that adds one horizontal span [x_start, x_end) of supersampled
// grid x (grid column i covers x from i to i + 1) to the current row of a
// float coverage raster, by exact overlap times the scanline's weight and
// clamped to 1, or sets the pixels of an 8-bit mask row whose centres lie
// in the span to 255. The fills of render/ and of geometry/ write through
// it; it never knows what the row belongs to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a scanline crosses an edge: winding +1 for an edge running down (y
// growing), -1 for one running up.
struct Crossing {
  float x = 0.0f;
  std::int32_t winding = 0;  // +1 or -1
};

enum class FillRule { NONZERO, EVEN_ODD };

// Sorts crossings by x, and by winding (-1 first) where x is equal.
void SortCrossings(std::vector<Crossing>& crossings);

// Calls span(x_start, x_end) for each inside span of sorted crossings; with
// fewer than 2 crossings there are none. Nonzero: a span opens where the
// running winding leaves 0 and closes where it returns to 0. Even-odd:
// crossings pair up in order, an odd last one dropped.
template <typename SpanSink>
void ForEachSpan(const std::vector<Crossing>& crossings, FillRule rule, SpanSink&& span) {
  const std::size_t n = crossings.size();
  if (n < 2) return;
  if (rule == FillRule::EVEN_ODD) {
    for (std::size_t i = 0; i + 1 < n; i += 2) span(crossings[i].x, crossings[i + 1].x);
    return;
  }
  std::int32_t winding = 0;
  float open = 0.0f;
  for (const Crossing& c : crossings) {
    const std::int32_t before = winding;
    winding += c.winding;
    if (before == 0 && winding != 0) {
      open = c.x;
    } else if (before != 0 && winding == 0) {
      span(open, c.x);
    }
  }
}

struct SpanContext {
  float* coverage_row = nullptr;      // current float coverage row, or null
  std::int32_t width = 0;             // grid width
  float weight = 1.0f;                // coverage of one scanline
  std::uint8_t* mask_row = nullptr;   // current 8-bit mask row, used without a coverage row
};

void AddSpanCoverage(const SpanContext& context, float x_start, float x_end);
