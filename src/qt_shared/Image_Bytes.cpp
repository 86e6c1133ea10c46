#include "qt_shared/Image_Bytes.h"

#include <QBuffer>
#include <QByteArray>

#include <png.h>
#include <zlib.h>

std::vector<std::uint8_t> Encoded_Image_Bytes(const QImage& Picture, const char* Format, int Quality)
{
  QByteArray Encoded;
  QBuffer Buffer(&Encoded);
  if (!Buffer.open(QIODevice::WriteOnly) || !Picture.save(&Buffer, Format, Quality))
    return {};
  return std::vector<std::uint8_t>(Encoded.begin(), Encoded.end());
}

namespace
{
void Append_Png_Bytes(png_structp Png, png_bytep Bytes, png_size_t Count)
{
  auto* Out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Bytes, Bytes + Count);
}

void No_Flush(png_structp)
{
}

// libpng reports a failure by a long jump back to its setjmp; only plain values live between the
// two, and the caller's vector is only ever appended to. False when it failed.
bool Write_Png(const QImage& Picture, std::vector<std::uint8_t>& Out)
{
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!Png)
    return false;
  png_infop Info = png_create_info_struct(Png);
  if (!Info || setjmp(png_jmpbuf(Png)))
  {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, &Out, Append_Png_Bytes, No_Flush);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Picture.width()), static_cast<png_uint_32>(Picture.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(Png, 1);
  png_set_compression_strategy(Png, Z_RLE);
  png_write_info(Png, Info);
  // Format_RGB32 holds each pixel as the 32-bit word 0xFFRRGGBB: in memory B, G, R, then the filler
  // byte on a little-endian host, and the filler byte first on a big-endian one.
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
  {
    png_set_bgr(Png);
    png_set_filler(Png, 0, PNG_FILLER_AFTER);
  }
  else
    png_set_filler(Png, 0, PNG_FILLER_BEFORE);
  for (int Row = 0; Row < Picture.height(); ++Row)
    png_write_row(Png, Picture.constScanLine(Row));
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}
}

std::vector<std::uint8_t> Fast_Png_Bytes(const QImage& Picture)
{
  if (Picture.isNull())
    return {};
  const QImage Rgb = Picture.format() == QImage::Format_RGB32 ? Picture : Picture.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint8_t> Out;
  Out.reserve(std::size_t{1} << 20);
  if (!Write_Png(Rgb, Out))
    return {};
  return Out;
}
