#include "qt_shared/File_Text.h"

#include <QByteArray>
#include <QFile>

QString From_File_Bytes(std::string_view Bytes)
{
  return QString::fromLatin1(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

std::string To_File_Bytes(const QString& Text)
{
  const QByteArray Bytes = Text.toLatin1();
  return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

std::string Local_Path(const QString& Path)
{
  const QByteArray Encoded = QFile::encodeName(Path);
  return std::string(Encoded.constData(), static_cast<std::size_t>(Encoded.size()));
}

QString From_Local_Path(const std::string& Path)
{
  return QFile::decodeName(QByteArray(Path.data(), static_cast<qsizetype>(Path.size())));
}

QString Folder_Part(const QString& Path)
{
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}
