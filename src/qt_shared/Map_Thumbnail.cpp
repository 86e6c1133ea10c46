/*
 * Turns a JPEG stored upside down into an upright picture, and on request into JPEG bytes again; a
 * failed decode passes through both steps as an empty result.
 */
#include "qt_shared/Map_Thumbnail.h"

#include "qt_shared/Image_Bytes.h"

#include <algorithm>
#include <limits>

QImage TMF_Upright_Thumbnail(const std::vector<std::uint8_t>& Jpeg)
{
  if (Jpeg.empty())
    return QImage();
  QImage Stored;
  // loadFromData takes an int length, so a longer vector is capped at the int maximum instead of
  // turning negative.
  const auto Length = static_cast<int>(std::min<std::size_t>(Jpeg.size(), std::numeric_limits<int>::max()));
  if (!Stored.loadFromData(Jpeg.data(), Length, "JPG"))
    return QImage();
  return Stored.mirrored(false, true);
}

std::vector<std::uint8_t> TMF_Upright_Thumbnail_Jpeg(const std::vector<std::uint8_t>& Jpeg)
{
  const QImage Upright = TMF_Upright_Thumbnail(Jpeg);
  if (Upright.isNull())
    return {};
  return Encoded_Image_Bytes(Upright, "JPG", TMF_Thumbnail_Jpeg_Quality);
}
