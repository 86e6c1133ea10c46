#include "game/TMF_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <string>

TTMF_Name_List TMF_Read_Name_List(const QString& Folder, const std::string& Environment)
{
  TTMF_Name_List List;
  const bool Usable = TMF_Environment_Is_Usable(Environment);
  std::string Shown_Environment = Environment;
  if (!Usable)
  {
    // Control characters would garble the message that shows the path.
    for (char& Character : Shown_Environment)
    {
      if (static_cast<unsigned char>(Character) < 0x20 || Character == 0x7F)
        Character = '?';
    }
  }
  const std::string File_Name = TMF_Name_List_File_Name(Shown_Environment);
  List.Path = QDir(Folder).filePath(QString::fromLatin1(File_Name.data(), static_cast<qsizetype>(File_Name.size())));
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
  const std::string Text(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  for (const std::string& Line : TMF_Split_Name_Lines(Text))
    List.Names.append(QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size())));
  List.Opened = true;
  return List;
}
