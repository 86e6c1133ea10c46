#include "Tool_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <utility>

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
