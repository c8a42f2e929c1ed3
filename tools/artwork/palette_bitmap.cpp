/*
 * Reduces 32-bit pictures to palette bitmaps and lays those out as BMP files. Quantizing counts
 * the opaque colours of all the pictures together, cuts them to at most 255 by median cut, then
 * gives each picture a palette of the reduced colours it uses, behind black at index 0. Zero
 * stands for transparent throughout: pixel_colour returns it for faint pixels, and both it and the
 * colour reduction lift opaque black to a near-black. Writing takes the finished bitmap and needs
 * no state from quantizing.
 */
#include "tools/artwork/palette_bitmap.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

// 255 colours plus the black entry make 256, the most a one-byte index can reach.
constexpr size_t OPAQUE_COLOURS = 255;  // entry 0 stays pure black
// One step above black in every channel: it looks black but differs from the transparent entry.
constexpr uint32_t LEAST_OPAQUE = 0x010101;

// Channel 0 is red, 1 green and 2 blue: the shifts are 16, 8 and 0.
uint32_t channel(uint32_t rgb, int c) { return rgb >> (16 - 8 * c) & 0xFF; }

struct COLOUR_COUNT {
  uint32_t rgb;
  uint64_t count;
};

// Median cut: the box with the widest spread of one channel is split at
// its weighted median along that channel until there are enough boxes;
// each box becomes its weighted mean colour.
std::unordered_map<uint32_t, uint32_t> colours_reduce(std::vector<COLOUR_COUNT> colours) {
  std::unordered_map<uint32_t, uint32_t> mapping;
  // Few enough colours pass through unchanged, so such artwork loses nothing.
  if (colours.size() <= OPAQUE_COLOURS) {
    for (const COLOUR_COUNT& c : colours) mapping[c.rgb] = c.rgb;
    return mapping;
  }
  struct BOX {
    std::vector<COLOUR_COUNT> colours;
  };
  // The box must not be empty, or hi - lo would wrap around. On a tie the later channel wins, blue
  // over green over red.
  auto spread = [](const BOX& box, int* widest) {
    uint32_t best = 0;
    for (int c = 0; c < 3; ++c) {
      uint32_t lo = 255, hi = 0;
      for (const COLOUR_COUNT& k : box.colours) {
        lo = std::min(lo, channel(k.rgb, c));
        hi = std::max(hi, channel(k.rgb, c));
      }
      if (hi - lo >= best) {
        best = hi - lo;
        *widest = c;
      }
    }
    return best;
  };
  std::vector<BOX> boxes(1);
  boxes[0].colours = std::move(colours);
  while (boxes.size() < OPAQUE_COLOURS) {
    // An index past the end means that no box has been chosen yet.
    size_t chosen = boxes.size();
    uint64_t chosen_score = 0;
    int axis = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      int widest = 0;
      uint64_t total = 0;
      for (const COLOUR_COUNT& k : boxes[i].colours) total += k.count;
      // Spread weighs most, but a crowded box of similar colours still splits.
      uint64_t score = uint64_t{spread(boxes[i], &widest)} * 1024 + std::min<uint64_t>(total, 1023);
      // A spread of 10 over 50 pixels scores 10 * 1024 + 50 = 10290. The pixel count is capped at
      // 1023, below one step of spread, so it decides only between equal spreads. On equal scores
      // the earlier box stays.
      if (score > chosen_score) {
        chosen_score = score;
        chosen = i;
        axis = widest;
      }
    }
    if (chosen == boxes.size()) break;
    std::vector<COLOUR_COUNT>& box = boxes[chosen].colours;
    // Falling back to the whole colour leaves no ties, so the order, and with it the palette, is
    // the same on every run.
    std::sort(box.begin(), box.end(), [axis](const COLOUR_COUNT& a, const COLOUR_COUNT& b) {
      return channel(a.rgb, axis) != channel(b.rgb, axis) ? channel(a.rgb, axis) < channel(b.rgb, axis) : a.rgb < b.rgb;
    });
    uint64_t total = 0;
    for (const COLOUR_COUNT& k : box) total += k.count;
    uint64_t running = 0;
    size_t split = 1;
    // Stops one short of the end so that both halves keep a colour. Counts 5, 1, 2 split after the
    // first, since 5 * 2 reaches the total of 8; counts 1, 1, 6 never reach it early and split
    // before the last.
    for (size_t i = 0; i + 1 < box.size(); ++i) {
      running += box[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    BOX upper;
    upper.colours.assign(box.begin() + static_cast<std::ptrdiff_t>(split), box.end());
    box.resize(split);
    // push_back may move the boxes, so the reference box must not be used after this.
    boxes.push_back(std::move(upper));
  }
  for (const BOX& box : boxes) {
    std::array<uint64_t, 3> sum = {0, 0, 0};
    uint64_t total = 0;
    for (const COLOUR_COUNT& k : box.colours) {
      for (int c = 0; c < 3; ++c) sum[c] += channel(k.rgb, c) * k.count;
      total += k.count;
    }
    uint32_t mean = 0;
    // Adding half the total rounds to nearest: 10, 10 and 11 sum to 31, and (31 + 1) / 3 gives 10.
    for (int c = 0; c < 3; ++c) mean |= static_cast<uint32_t>((sum[c] + total / 2) / total) << (16 - 8 * c);
    // Very dark colours can average to zero, which would turn opaque pixels transparent.
    if (mean == 0) mean = LEAST_OPAQUE;
    for (const COLOUR_COUNT& k : box.colours) mapping[k.rgb] = mean;
  }
  return mapping;
}

uint32_t pixel_colour(uint32_t argb) {
  // Alpha 127 becomes transparent and 128 stays; from there on the alpha is dropped.
  if ((argb >> 24) < 128) return 0;
  uint32_t rgb = argb & 0xFFFFFF;
  return rgb == 0 ? LEAST_OPAQUE : rgb;
}

// BMP fields are little-endian, so the low byte goes first.
void put_u16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32(std::vector<uint8_t>* out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

}  // namespace

std::vector<PALETTE_BITMAP> palette_bitmaps_quantize(const std::vector<const std::vector<uint32_t>*>& pictures,
                                                     const std::vector<int>& widths) {
  // An ordered map hands the colours over in a fixed order, and transparent pixels are not
  // counted.
  std::map<uint32_t, uint64_t> histogram;
  for (const std::vector<uint32_t>* picture : pictures)
    for (uint32_t argb : *picture)
      if (uint32_t rgb = pixel_colour(argb)) ++histogram[rgb];
  std::vector<COLOUR_COUNT> colours;
  for (const auto& [rgb, count] : histogram) colours.push_back({rgb, count});
  std::unordered_map<uint32_t, uint32_t> mapping = colours_reduce(std::move(colours));

  std::vector<PALETTE_BITMAP> out;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::vector<uint32_t>& picture = *pictures[i];
    PALETTE_BITMAP bitmap;
    bitmap.width = widths[i];
    // Expects a nonzero width and a picture made of whole rows.
    bitmap.height = static_cast<int>(picture.size()) / widths[i];
    std::vector<uint32_t> used;
    for (uint32_t argb : picture)
      if (uint32_t rgb = pixel_colour(argb)) used.push_back(mapping.at(rgb));
    std::sort(used.begin(), used.end());
    // Several source colours can share one reduced colour, so duplicates go before the palette is
    // built.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    bitmap.palette.push_back(0);
    bitmap.palette.insert(bitmap.palette.end(), used.begin(), used.end());
    if (bitmap.palette.size() > 256) throw std::logic_error("a palette grew beyond 256 colours");
    std::unordered_map<uint32_t, uint8_t> index;
    for (size_t k = 0; k < bitmap.palette.size(); ++k) index[bitmap.palette[k]] = static_cast<uint8_t>(k);
    bitmap.indices.reserve(picture.size());
    for (uint32_t argb : picture) {
      uint32_t rgb = pixel_colour(argb);
      bitmap.indices.push_back(rgb ? index.at(mapping.at(rgb)) : 0);
    }
    out.push_back(std::move(bitmap));
  }
  return out;
}

std::vector<uint8_t> palette_bitmap_file(const PALETTE_BITMAP& bitmap) {
  // Rounds the width up to a multiple of 4: 5 becomes 8, and 8 stays 8.
  const uint32_t stride = (static_cast<uint32_t>(bitmap.width) + 3) & ~3u;
  const uint32_t colours = static_cast<uint32_t>(bitmap.palette.size());
  // The pixel rows follow both headers and the palette: with 256 colours they start at 14 + 40 +
  // 1024 = 1078.
  const uint32_t rows_at = 14 + 40 + 4 * colours;
  const uint32_t rows_size = stride * static_cast<uint32_t>(bitmap.height);
  std::vector<uint8_t> out;
  out.reserve(rows_at + rows_size);
  out.push_back('B');
  out.push_back('M');
  put_u32(&out, rows_at + rows_size);
  put_u32(&out, 0);
  put_u32(&out, rows_at);
  put_u32(&out, 40);
  put_u32(&out, static_cast<uint32_t>(bitmap.width));
  put_u32(&out, static_cast<uint32_t>(bitmap.height));  // positive: bottom-up
  put_u16(&out, 1);
  put_u16(&out, 8);
  put_u32(&out, 0);  // uncompressed
  put_u32(&out, rows_size);
  put_u32(&out, 2835);  // 72 dots per inch
  put_u32(&out, 2835);
  // Storing the real count lets the palette be shorter than 256 entries.
  put_u32(&out, colours);
  put_u32(&out, 0);
  // Palette entries are stored blue, green, red, then a zero byte.
  for (uint32_t rgb : bitmap.palette) {
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(0);
  }
  // The indices run top-down, so the last row is written first to match the positive height.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    const uint8_t* row = bitmap.indices.data() + static_cast<size_t>(y) * bitmap.width;
    out.insert(out.end(), row, row + bitmap.width);
    out.insert(out.end(), stride - static_cast<uint32_t>(bitmap.width), 0);
  }
  return out;
}

void palette_bitmap_write(const PALETTE_BITMAP& bitmap, const std::string& path) {
  std::vector<uint8_t> bytes = palette_bitmap_file(bitmap);
  // Binary mode keeps Windows from expanding bytes that happen to equal a newline.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path + ": cannot write the bitmap");
}
