#include "qt_shared/Image_Bytes.h"

#include <QBuffer>
#include <QByteArray>

std::vector<std::uint8_t> Encoded_Image_Bytes(const QImage& Picture, const char* Format, int Quality)
{
  QByteArray Encoded;
  QBuffer Buffer(&Encoded);
  if (!Buffer.open(QIODevice::WriteOnly) || !Picture.save(&Buffer, Format, Quality))
    return {};
  return std::vector<std::uint8_t>(Encoded.begin(), Encoded.end());
}
