#include "Tool_Name_Lists.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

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
  if (Environment.empty() || Environment.find("..") != std::string::npos || Environment == ".")
    return false;
  // ':' too: on Windows it names a drive or a stream, and the lists travel with the editor.
  for (const char Character : Environment)
    if (Character == '/' || Character == '\\' || Character == ':' || Is_Control(Character))
      return false;
  return true;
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

std::string Tool_Name_List_File_Name(const std::string& Environment)
{
  return "Blocks-" + Environment + ".Lst";
}

void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names)
{
  std::size_t Start = 0;
  while (Start < Text.size())
  {
    std::size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos)
      End = Text.size();
    if (End > Start)
      Names.insert(Text.substr(Start, End - Start));
    Start = End + 1;
  }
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
