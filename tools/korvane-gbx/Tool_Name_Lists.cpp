#include "Tool_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <utility>

namespace
{
bool Is_Control(char Character)
{
  const auto Code = static_cast<unsigned char>(Character);
  return Code < 0x20 || Code == 0x7F;
}
}

bool Tool_Environment_Is_Safe(const std::string& Environment)
{
  // Stricter than the editor's reading rule, for files the tool writes: no ':' either, since on
  // Windows it names a drive or a stream and the lists travel with the editor, and no lone ".".
  return TMF_Environment_Is_Usable(Environment) && Environment != "." &&
         Environment.find(':') == std::string::npos;
}

bool Tool_Name_Is_Listable(const std::string& Name)
{
  if (Name.empty())
    return false;
  for (const char Character : Name)
    if (Is_Control(Character))
      return false;
  return true;
}

void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names)
{
  for (std::string& Line : TMF_Split_Name_Lines(Text))
    if (!Line.empty())
      Names.insert(std::move(Line));
}

bool Tool_Write_Name_List(const std::string& Path, const TName_Set& Names, std::string& Error)
{
  std::string Text;
  for (const std::string& Name : Names)
  {
    Text += Name;
    Text += '\n';
  }
  QSaveFile File(QString::fromLocal8Bit(Path.c_str()));
  if (!File.open(QIODevice::WriteOnly))
  {
    Error = File.errorString().toStdString();
    return false;
  }
  File.write(Text.data(), static_cast<qint64>(Text.size()));
  if (!File.commit())
  {
    Error = File.errorString().toStdString();
    return false;
  }
  return true;
}
