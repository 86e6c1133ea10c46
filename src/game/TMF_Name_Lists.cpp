#include "game/TMF_Name_Lists.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace
{

// The environment name comes from the map file, so it must not be able to steer the path out of
// the folder: no separator, no "..", nothing a file name cannot hold.
bool Is_Usable_Environment(const std::string& Environment)
{
  if (Environment.empty() || Environment.find("..") != std::string::npos)
    return false;
  for (const char Character : Environment)
  {
    const auto Byte = static_cast<unsigned char>(Character);
    if (Byte < 0x20 || Byte == 0x7F || Character == '/' || Character == '\\')
      return false;
  }
  return true;
}

QStringList Split_Lines(const QByteArray& Bytes)
{
  QStringList Lines;
  qsizetype Start = 0;
  qsizetype Index = 0;
  while (Index < Bytes.size())
  {
    const char Character = Bytes.at(Index);
    if (Character != '\r' && Character != '\n')
    {
      ++Index;
      continue;
    }
    Lines.append(QString::fromLatin1(Bytes.constData() + Start, Index - Start));
    Index += (Character == '\r' && Index + 1 < Bytes.size() && Bytes.at(Index + 1) == '\n') ? 2 : 1;
    Start = Index;
  }
  // A last line without its line end still counts; a line end at the very end adds no empty line.
  if (Start < Bytes.size())
    Lines.append(QString::fromLatin1(Bytes.constData() + Start, Bytes.size() - Start));
  return Lines;
}

}

TTMF_Name_List TMF_Read_Name_List(const QString& Folder, const std::string& Environment)
{
  TTMF_Name_List List;
  QString Shown_Environment = QString::fromLatin1(Environment.data(), static_cast<qsizetype>(Environment.size()));
  const bool Usable = Is_Usable_Environment(Environment);
  if (!Usable)
  {
    // Control characters would garble the message that shows the path.
    for (QChar& Character : Shown_Environment)
    {
      if (Character.unicode() < 0x20 || Character.unicode() == 0x7F)
        Character = u'?';
    }
  }
  List.Path = QDir(Folder).filePath(QStringLiteral("Blocks-") + Shown_Environment + QStringLiteral(".Lst"));
  if (!Usable)
  {
    List.Reason = QStringLiteral("The environment name is not a usable file name");
    return List;
  }

  QFile File(List.Path);
  if (!File.open(QIODevice::ReadOnly))
  {
    List.Reason = File.errorString();
    return List;
  }
  const QByteArray Bytes = File.readAll();
  if (File.error() != QFileDevice::NoError)
  {
    List.Reason = File.errorString();
    return List;
  }
  List.Names = Split_Lines(Bytes);
  List.Opened = true;
  return List;
}
