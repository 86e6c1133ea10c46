#include "qt_shared/File_Text.h"

#include "gbx/Gbx_Text.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

namespace
{
// A byte that is no part of a UTF-8 character stands in a path's text as a low surrogate, U+DC80 to
// U+DCFF (the bytes 0x80 to 0xFF; every byte below is ASCII, which is UTF-8), which no UTF-8 decodes to.
constexpr char16_t Escape_Base = 0xDC00;
constexpr char16_t First_Escape = 0xDC80;
constexpr char16_t Last_Escape = 0xDCFF;

bool Is_Escaped_Byte(const QString& Text, qsizetype Place)
{
  const char16_t Unit = Text.at(Place).unicode();
  // The low half of a surrogate pair is part of a character, not an escape.
  return Unit >= First_Escape && Unit <= Last_Escape && (Place == 0 || !Text.at(Place - 1).isHighSurrogate());
}
}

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
  std::string Bytes;
  const auto Append_Encoded = [&Bytes](const QString& Part) {
    const QByteArray Encoded = QFile::encodeName(Part);
    Bytes.append(Encoded.constData(), static_cast<std::size_t>(Encoded.size()));
  };
  qsizetype Start = 0;
  for (qsizetype Place = 0; Place < Path.size(); ++Place)
    if (Is_Escaped_Byte(Path, Place))
    {
      Append_Encoded(Path.mid(Start, Place - Start));
      Bytes += static_cast<char>(Path.at(Place).unicode() - Escape_Base);
      Start = Place + 1;
    }
  Append_Encoded(Path.mid(Start));
  return Bytes;
}

QString From_Local_Path(const std::string& Path)
{
  QString Text;
  std::size_t Place = 0;
  while (Place < Path.size())
  {
    std::size_t End = Place;
    for (std::size_t Length; (Length = Gbx_Utf8_Character_Length(std::string_view(Path).substr(End))) > 0;)
      End += Length;
    Text += QFile::decodeName(QByteArray(Path.data() + Place, static_cast<qsizetype>(End - Place)));
    if (End < Path.size())
      Text += QChar(static_cast<char16_t>(Escape_Base + static_cast<unsigned char>(Path[End++])));
    Place = End;
  }
  return Text;
}

QStringList From_Local_Arguments(int Argument_Count, const char* const* Arguments)
{
  QStringList Texts;
  for (int Argument = 0; Argument < Argument_Count; ++Argument)
    Texts << From_Local_Path(Arguments[Argument]);
  return Texts;
}

QString From_Local_Url(const QUrl& Url)
{
  if (!Url.isLocalFile())
    return QString();
  // A URL with a host names a file elsewhere; its local form keeps the host, as Qt gives it.
  if (!Url.host().isEmpty())
    return Url.toLocalFile();
  const QByteArray Bytes = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
  return From_Local_Path(Bytes.toStdString());
}

QString Shown_Path(const QString& Path)
{
  return QString::fromStdString(Gbx_Readable_Name(Local_Path(Path)));
}

QString Folder_Part(const QString& Path)
{
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}
