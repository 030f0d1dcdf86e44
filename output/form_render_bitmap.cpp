// Bitmap items: the ".bmp" reader (file header, information header, colour table, pixels)
// and the placing and sizing of a picture in the item's rectangle.
#include <cstdio>
#include <cstring>

#include "app/logical_dirs.h"
#include "output/form_render.h"
#include "platform/text_utf8.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace output {

namespace {

// Turns an uncompressed ".bmp" file into a pixel buffer and draws it at the current item's
// top-left corner. fr_bitmap starts the page, works out a target size from the item, then has
// fr_load_bitmap open the file and read_bitmap parse it. A failure anywhere in the reading comes
// back as an empty optional, and the item then prints nothing. The file is read anew for each item
// drawn.
constexpr size_t kReadPiece = 32767;
// Larger pictures than this are refused instead of being allocated from a file's word.
constexpr long long kMaxImageBytes = 256LL * 1024 * 1024;

// Little-endian, whatever the host's byte order. The top byte is widened to unsigned first, since
// shifting it as an int could reach the sign bit.
uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// False on a short read, with the buffer perhaps partly filled; a length of 0 succeeds without
// touching the file.
bool read_exact(std::FILE* f, void* buf, size_t n) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  while (n > 0) {
    size_t piece = n < kReadPiece ? n : kReadPiece;
    if (std::fread(out, 1, piece, f) != piece) return false;
    out += piece;
    n -= piece;
  }
  return true;
}

// Expects the stream at its start and leaves it open for the caller.
std::optional<platform::PixelBuffer> read_bitmap(std::FILE* f) {
  unsigned char file_header[14], info[40];
  if (!read_exact(f, file_header, sizeof file_header) || file_header[0] != 'B' || file_header[1] != 'M')
    return std::nullopt;
  // The core header of 12 bytes is refused: the first 40 bytes of the information header are
  // read, and the colour table follows the whole header (longer in the newer header versions).
  if (!read_exact(f, info, sizeof info)) return std::nullopt;
  uint32_t header_size = u32(info);
  if (header_size < 40 || header_size > kMaxImageBytes) return std::nullopt;
  // The colour table starts after the whole header: a 124-byte header puts it at byte 138. With 40
  // bytes the stream already stands there.
  if (header_size > 40 && std::fseek(f, long(14 + header_size), SEEK_SET) != 0) return std::nullopt;
  int32_t width = int32_t(u32(info + 4)), height = int32_t(u32(info + 8));
  int bit_count = u16(info + 14);
  uint32_t compression = u32(info + 16);
  uint32_t image_size = u32(info + 20);
  uint32_t colours = u32(info + 32);
  if (width <= 0 || height == 0 || compression != 0) return std::nullopt;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24) return std::nullopt;
  // A negative height means the first stored row is the top one; the sign moves into top_down, so
  // the buffer's height is positive.
  bool top_down = height < 0;
  if (top_down) height = -height;
  // A count of 0 stands for the full table, 256 entries at 8 bits.
  if (colours == 0 && bit_count != 24) colours = 1u << bit_count;
  if (bit_count != 24 && colours > (1u << bit_count)) return std::nullopt;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits need 30 bytes and take 32.
  long long stride = ((long long)bit_count * width + 31) / 32 * 4;
  long long needed = stride * height;
  if (needed > kMaxImageBytes) return std::nullopt;
  // A stored size smaller than the rows need would leave rows unread; the rows decide.
  if (image_size < needed) image_size = uint32_t(needed);

  platform::PixelBuffer px;
  px.width = width;
  px.height = height;
  px.bit_count = bit_count;
  px.top_down = top_down;
  for (uint32_t i = 0; i < colours; ++i) {
    unsigned char quad[4];
    if (!read_exact(f, quad, 4)) return std::nullopt;
    // Entries are stored blue, green, red and a spare byte.
    px.palette.push_back(platform::rgb(quad[2], quad[1], quad[0]));
  }
  uint32_t offset = u32(file_header + 10);
  // An offset of 0 means the pixels follow the colour table directly.
  if (offset != 0 && std::fseek(f, long(offset), SEEK_SET) != 0) return std::nullopt;
  px.bits.resize(size_t(needed));
  if (!read_exact(f, px.bits.data(), px.bits.size())) return std::nullopt;
  return px;
}

}  // namespace

std::optional<platform::PixelBuffer> fr_load_bitmap(const std::string& path) {
  VfhFile fh(path, "rb");
  if (!fh) return std::nullopt;
  std::optional<platform::PixelBuffer> px;
  if (fh->stream) px = read_bitmap(fh->stream);
  return px;
}

void fr_bitmap(PrintDevice& d, std::string_view file_name) {
  vprn_beginpage(d);
  if (!d.traits().draws || !d.dc() || !d.current_item) return;
  const FormItem& item = *d.current_item;
  fr_background_mode(d);
  platform::Rect r = d.rectangle;
  const uint32_t sizing = item.flags & (kItemBitmapS | kItemBitmapC | kItemBitmapX);
  int w = item.width, h = item.height;
  if (sizing == kItemBitmapS || sizing == kItemBitmapX) {
    if (item.style_flags & kStyleMillimetres) {
      int wmm = d.dc()->device_caps(platform::DeviceCap::HorzSize);
      int hmm = d.dc()->device_caps(platform::DeviceCap::VertSize);
      w = fr_muldiv(d.horizontal_resolution, item.width, wmm);
      h = fr_muldiv(d.vertical_resolution, item.height, hmm);
    }
    // From here right and bottom hold the item's width and height, not edges; for S they serve as
    // factors.
    r.right = w;
    r.bottom = h;
  }
  std::optional<platform::PixelBuffer> px =
      fr_load_bitmap(path_resolve(platform::text_to_system(file_name), LogicalDir::kDirBMP));
  if (!px) return;
  // Without a sizing flag, one picture pixel becomes one device pixel.
  int cx = px->width, cy = px->height;
  if (item.flags & kItemBitmapC) {
    // C takes the picture as 100 pixels per inch: 200 pixels become 1200 at 600 dpi. It is tested
    // first, so it wins over S or X.
    cx = fr_muldiv(px->width, d.dc()->device_caps(platform::DeviceCap::LogPixelsX), 100);
    cy = fr_muldiv(px->height, d.dc()->device_caps(platform::DeviceCap::LogPixelsY), 100);
  } else if (item.flags & kItemBitmapX) {
    cx = r.right;
    cy = r.bottom;
  } else if (item.flags & kItemBitmapS) {
    // S multiplies: a factor of 2 makes 100 pixels 200.
    cx = px->width * r.right;
    cy = px->height * r.bottom;
  }
  d.dc()->draw_pixels(*px, platform::Rect{r.left, r.top, r.left + cx, r.top + cy});
}

}  // namespace output
