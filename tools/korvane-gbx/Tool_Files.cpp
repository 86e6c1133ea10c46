/*
 * Carries files between the disk or the standard streams and the commands: loads and walks maps,
 * locks and backs up targets, saves results and words the outcome. Tool_Edit_Map shows the full
 * order: lock, load, edit in memory, back up, save, print. The backup has to come before the save
 * and under the same lock, or the copy might not be the file that gets replaced. An EIn_Out_Error
 * from a read, lock, copy or write becomes a failure line and an empty or false result, or a
 * refusal in Tool_Back_Up, so callers test results instead of catching.
 */
#include "Tool_Files.h"

#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_Backup.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <unistd.h>

const char* Tool_File_Type_Name(std::uint8_t File_Type)
{
  switch (File_Type)
  {
  case Gbx_File_Type::Challenge:
    return "challenge, class 0x03043000";
  case Gbx_File_Type::Class_240B5000:
    return "class 0x240B5000";
  case Gbx_File_Type::Class_03093000:
    return "class 0x03093000";
  default:
    return "not a GBX file of the handled layout";
  }
}

std::string Tool_Load_Error(const TGbx_Loaded_File& File)
{
  // The first reason that applies wins: a read failure hides the other two, and the LZO1X refusal
  // is added when neither a read failure nor the not-GBX code explains the error. With none of
  // them the line ends after the code.
  std::string Error = "Error (" + std::to_string(File.Code) + ") loading file";
  if (!File.Read_Reason.empty())
    Error += ": " + File.Read_Reason;
  else if (File.Code == Gbx_Code::Unpack_Not_Gbx)
    Error += ": not a GBX file of the handled layout";
  else if (!File.Lzo_Refusal.empty())
    Error += "; read as LZO1X, " + File.Lzo_Refusal;
  return Error;
}

std::optional<TGbx_Loaded_File> Tool_Load_File(const std::string& Path, std::uint8_t Xor_Key)
{
  Tool_Working_On(Path);
  try
  {
    if (Tool_Is_Standard_Stream(Path))
      return Gbx_Load_Read_Any_Body(Gbx_Read_Descriptor(STDIN_FILENO, "standard input"), Xor_Key);
    return Gbx_Load_File_Any_Body(Path, Xor_Key);
  }
  catch (const EIn_Out_Error& Failure)
  {
    Tool_Fail(Path, Failure.what());
    return std::nullopt;
  }
}

std::optional<TTool_Challenge> Tool_Load_Challenge(const std::string& Path, bool Whole_List_Needed,
                                                   std::uint8_t Xor_Key)
{
  std::optional<TGbx_Loaded_File> Loaded = Tool_Load_File(Path, Xor_Key);
  if (!Loaded)
    return std::nullopt;
  TTool_Challenge Challenge;
  Challenge.File = std::move(*Loaded);
  if (!Challenge.File.Opened())
  {
    Tool_Fail(Path, Tool_Load_Error(Challenge.File));
    return std::nullopt;
  }
  Challenge.List = Gbx_Read_Block_Address_List(Challenge.File.Image, Xor_Key);
  // A caller that passes false gets the shortened list back as a success and has to look at
  // Walk_Cut_Short itself.
  if (Whole_List_Needed && Challenge.List.Walk_Cut_Short)
  {
    Tool_Fail(Path, Tool_Cut_Short_Error(Challenge.List.Block_Count()) + "; nothing was written");
    return std::nullopt;
  }
  return Challenge;
}

std::string Tool_Cut_Short_Error(std::uint32_t Block_Count)
{
  return "the block list runs past the end of the body after " + std::to_string(Block_Count) + " blocks";
}

std::optional<TGbx_Save_Lock> Tool_Lock_For_Saving(const std::string& Path)
{
  try
  {
    TGbx_Save_Lock Lock = Gbx_Lock_For_Saving(Path);
    // The lock moves out to the caller, who keeps the returned optional in a local for as long as
    // the file must stay locked.
    if (Lock.Held())
      return Lock;
    Tool_Fail(Path, "another program is saving it; nothing was written");
  }
  catch (const EIn_Out_Error& Failure)
  {
    Tool_Fail(Path, std::string("cannot be written: ") + Failure.what());
  }
  return std::nullopt;
}

TTool_Backup Tool_Back_Up(const std::string& Path)
{
  TTool_Backup Backup;
  if (!Gbx_File_Exists(Path))
    return Backup;
  Backup.Name = Gbx_Free_Backup_Name(Path);
  // An empty name means that no backup name is free, so this is tested before any copy is tried.
  if (Backup.Name.empty())
  {
    Backup.Refusal = TTool_Backup_Refusal::All_Names_Taken;
    return Backup;
  }
  try
  {
    // A short write returns false and other failures throw; both end as Copy_Failed, with Name
    // still set so that the caller can say which copy failed.
    if (!Gbx_Replace_With_Copy(Path, Backup.Name))
    {
      Backup.Refusal = TTool_Backup_Refusal::Copy_Failed;
      Backup.Reason = Tool_Short_Write_Reason;
    }
  }
  catch (const EIn_Out_Error& Failure)
  {
    Backup.Refusal = TTool_Backup_Refusal::Copy_Failed;
    Backup.Reason = Failure.what();
  }
  return Backup;
}

std::optional<std::string> Tool_Save_File(const std::string& Path, const TFlexible_Byte_Array& Image,
                                          std::uint8_t Xor_Key)
{
  if (Tool_Is_Standard_Stream(Path))
  {
    Tool_Working_On("standard output");
    TFlexible_Byte_Array Packed;
    // Packed in memory first, so a packing failure leaves nothing half printed on standard output.
    if (const std::uint32_t Code = Gbx_Pack(Image, Packed, 0, Xor_Key); Code != Gbx_Code::Ok)
    {
      Tool_Fail("standard output", "Error (" + std::to_string(Code) + ") saving file; nothing was written");
      return std::nullopt;
    }
    // The file branch passes the key on to Gbx_Save_File; here the packed bytes are XORed in place
    // before they are printed.
    Xor_Bytes(Packed, Xor_Key);
    // The length is passed explicitly because the bytes are binary: a zero byte would otherwise
    // end the string early.
    Tool_Print(std::string(reinterpret_cast<const char*>(Packed.Data()), Packed.Length()));
    // An empty string is a success without a backup, while nullopt is the failure, so callers must
    // test the optional and not the text.
    return std::string();
  }
  Tool_Working_On(Path);
  // Held already by a command that read the map under it; taken here by one that only writes it.
  const std::optional<TGbx_Save_Lock> Lock = Tool_Lock_For_Saving(Path);
  if (!Lock)
    return std::nullopt;
  const TTool_Backup Backup = Tool_Back_Up(Path);
  // The refusal spells the number of backup names out, in words and in the last name.
  static_assert(Gbx_Backup_Count == 9);
  if (Backup.Refusal == TTool_Backup_Refusal::All_Names_Taken)
  {
    Tool_Fail(Path, "all nine backup names (.bak1 to .bak9) are taken; move some away, nothing was written");
    return std::nullopt;
  }
  if (Backup.Refusal == TTool_Backup_Refusal::Copy_Failed)
  {
    Tool_Fail(Path, "cannot make the backup copy " + Backup.Name + " (" + Backup.Reason + "), nothing was written");
    return std::nullopt;
  }
  try
  {
    // The backup exists by now and is not removed here when the save fails, so each failed attempt
    // over an existing file uses up one of the nine names.
    const std::uint32_t Code = Gbx_Save_File(Path, Image, 0, Xor_Key);
    if (Code != Gbx_Code::Ok)
    {
      std::string Error = "Error (" + std::to_string(Code) + ") saving file";
      if (Code != Gbx_Code::Save_Short_Write)
        Error += "; what could be packed went to " + Path + ".bad";
      Tool_Fail(Path, Error);
      return std::nullopt;
    }
  }
  catch (const EIn_Out_Error& Failure)
  {
    Tool_Fail(Path, std::string("cannot be written: ") + Failure.what());
    return std::nullopt;
  }
  return Backup.Name;
}

int Tool_Edit_Map(const std::string& Path, std::uint8_t Xor_Key,
                  const std::function<std::optional<std::string>(TTool_Challenge&)>& Edit)
{
  // From before the map is read until it is replaced: another program's save in between would be lost.
  Tool_Working_On(Path);
  const std::optional<TGbx_Save_Lock> Lock = Tool_Lock_For_Saving(Path);
  if (!Lock)
    return Tool_Exit::Failure;
  std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, true, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  // Edit works on the loaded challenge in place, and its File.Image is what gets saved below. Any
  // returned text leads to a save and a backup, even if Edit changed nothing.
  const std::optional<std::string> Done = Edit(*Challenge);
  if (!Done)
    return Tool_Exit::Failure;
  const std::optional<std::string> Backup = Tool_Save_File(Path, Challenge->File.Image, Xor_Key);
  if (!Backup)
    return Tool_Exit::Failure;
  Tool_Print(Tool_Shown_Path(Path) + ": " + *Done + Tool_Save_Note(*Backup, Challenge->File.Expanded_From_Lzo) + '\n');
  return Tool_Exit::Ok;
}

bool Tool_Write_Output(const std::string& Path, const std::vector<std::uint8_t>& Bytes)
{
  if (Tool_Is_Standard_Stream(Path))
  {
    Tool_Print(std::string(Bytes.begin(), Bytes.end()));
    return true;
  }
  Tool_Working_On(Path);
  const std::optional<TGbx_Save_Lock> Lock = Tool_Lock_For_Saving(Path);
  if (!Lock)
    return false;
  try
  {
    // No backup is made on this path, unlike in Tool_Save_File: the previous contents of Path are
    // not kept.
    if (Gbx_Write_File(Path, Bytes))
      return true;
    Tool_Fail(Path, Tool_Short_Write_Reason);
  }
  catch (const EIn_Out_Error& Failure)
  {
    Tool_Fail(Path, std::string("cannot be written: ") + Failure.what());
  }
  return false;
}

std::string Tool_Save_Note(const std::string& Backup_Name, bool Was_Compressed)
{
  // Each part brings its own leading comma, so none, one or both can follow the caller's sentence;
  // with no backup and a plain body the note is empty.
  std::string Note;
  if (!Backup_Name.empty())
    Note += ", backup " + Tool_Shown_Path(Backup_Name);
  if (Was_Compressed)
    Note += ", its LZO1X body now stored as the editor writes it";
  return Note;
}

std::string Tool_Checkpoint_Note(const TTMF_Checkpoint_Outcome& Outcome)
{
  switch (Outcome.Rewrite)
  {
  case TTMF_Checkpoint_Rewrite::Rewritten:
  case TTMF_Checkpoint_Rewrite::Resized:
    return ", checkpoint list updated";
  case TTMF_Checkpoint_Rewrite::Refused:
    return ", checkpoint list could not be updated";
  default:
    return {};
  }
}
