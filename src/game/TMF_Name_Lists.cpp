/*
 * Reads an environment's block name list into a result that carries either the names or a reason
 * for failure. The path is filled in before either failure can return, so a message can always
 * show it.
 */
#include "game/TMF_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Text.h"
#include "gui/File_Text.h"

#include <QDir>

#include <string>

TTMF_Name_List TMF_Read_Name_List(const QString& Folder, const std::string& Environment)
{
  TTMF_Name_List List;
  const bool Usable = TMF_Environment_Is_Usable(Environment);
  // A usable name stays unchanged here, so the path shown is also the path read.
  std::string Shown_Environment = Environment;
  if (!Usable)
  {
    // Control characters would garble the message that shows the path.
    for (char& Character : Shown_Environment)
    {
      if (Gbx_Is_Control_Byte(Character))
        Character = '?';
    }
  }
  const std::string File_Name = TMF_Name_List_File_Name(Shown_Environment);
  List.Path = QDir(Folder).filePath(From_File_Bytes(File_Name));
  if (!Usable)
  {
    // Returns before the file is touched, so the altered name only serves for display.
    List.Reason = QStringLiteral("The environment name is not a usable file name");
    return List;
  }

  const TGbx_File_Read Read = Gbx_Read_File(Local_Path(List.Path));
  if (Read.Status != TGbx_File_Read_Status::Ok)
  {
    List.Reason = QString::fromLocal8Bit(Gbx_File_Read_Reason(Read));
    // Indexing the first character needs a non-empty text.
    if (!List.Reason.isEmpty())
      List.Reason[0] = List.Reason[0].toUpper();
    return List;
  }
  const std::string Text(Read.Bytes.begin(), Read.Bytes.end());
  for (const std::string& Line : TMF_Split_Name_Lines(Text))
    List.Names.append(From_File_Bytes(Line));
  List.Opened = true;
  return List;
}
