/*
 * Checks maps for a set of known problems and prints them as lines or as one JSON document. The
 * arguments become one request, and each file is then loaded and checked. With --fix, a file with
 * a mendable problem is also mended, saved and checked again, so the report shows what is left.
 * The JSON is printed in pieces across the files, joined by a separator that the entry function
 * owns and each printed file updates. A file that fails turns the exit code to Failure but does
 * not stop the others.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Map_Checks.h"

#include <algorithm>
#include <vector>

namespace
{
class TCheck_Request
{
public:
  std::vector<QString> Files;
  bool Json = false;
  // Allows writing: without it no save lock is taken and no file is changed.
  bool Fix = false;
};

// Returns nothing when the command should go on, else the exit code to end with. Request is filled
// only once the arguments have parsed.
std::optional<int> Parse(const QStringList& Arguments, TCheck_Request& Request)
{
  TTool_Command_Line Line(
    "check", "Finds what would make the game or an exchange reject each map, one line per problem: "
             "\"FILE: CODE: what and where\". The codes: checkpoint-list (the map's list of checkpoint places "
             "does not match its checkpoint blocks), outside-map (a block outside the map's size), medal-order "
             "(the medal times not author <= gold <= silver <= bronze, or one missing), no-author-time (the map "
             "was never driven through), times-mismatch and identity-mismatch (the header, its XML and the body "
             "disagree on the medal times, or on the UID, name or author), crc (the password chunk's check value "
             "is wrong). Exit code 0 when no file has a problem, 1 when any has one or does not load.");
  const QCommandLineOption Json_Option(
    QStringLiteral("json"),
    QStringLiteral("A JSON object: its format and one object per file, with its problems, each with its code."));
  const QCommandLineOption Fix_Option(
    QStringLiteral("fix"), QStringLiteral("Mends what can be derived (the checkpoint list from the blocks, the CRC from "
                                          "the UID and the hash) and saves the map after a backup copy to the first "
                                          "free FILE.bak1 ... FILE.bak9; the other problems are only reported."));
  Line.Parser.addOption(Json_Option);
  Line.Parser.addOption(Fix_Option);
  Line.Positional("FILE", "Challenge files to check.", "FILE...");
  // At least one FILE; -1 lifts the upper bound.
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, -1))
    return Exit;
  for (const QString& File : Line.Positionals())
    Request.Files.push_back(File);
  Request.Json = Line.Is_Set(Json_Option);
  Request.Fix = Line.Is_Set(Fix_Option);
  return std::nullopt;
}

// Each file's object is a member of the array "files", at an indent of 4, its problems at 8.
constexpr int File_Indent = 4;

// The text's length tells whether an object was added yet: it is 1 while only the bracket is
// there, so the first object gets a bare line break and later ones a comma first.
std::string Json_Problems(const std::vector<TTMF_Map_Problem>& Problems)
{
  std::string Text = "[";
  for (const TTMF_Map_Problem& Problem : Problems)
  {
    TTool_Json_Object Object(File_Indent + 4);
    Object.Utf8("code", TMF_Check_Code_Name(Problem.Code));
    // The words hold names from the file, which are UTF-8 as the game writes them, or else bytes.
    if (TMF_Is_Utf8(Problem.Text))
      Object.Utf8("message", Problem.Text);
    else
      Object.Bytes("message", Problem.Text);
    Text += (Text.size() == 1 ? "\n" : ",\n") + std::string(File_Indent + 4, ' ') +
            Object.Boolean("mendable", Problem.Mendable).Text();
  }
  // No problems give []. Otherwise the bracket closes on its own line at an indent of 4 + 2 = 6.
  return Text + (Text.size() == 1 ? "]" : "\n" + std::string(File_Indent + 2, ' ') + "]");
}

void Print_Problems(const std::string& Path, const std::vector<TTMF_Map_Problem>& Problems, const char* Suffix)
{
  for (const TTMF_Map_Problem& Problem : Problems)
    Tool_Print(Path + ": " + TMF_Check_Code_Name(Problem.Code) + ": " + Problem.Text + Suffix + '\n');
}

// Checks one file, mends it when asked, and reports; false when it has a problem left or failed.
bool Check_File(const TCheck_Request& Request, const QString& Argument, std::string& Json_Separator,
                std::uint8_t Xor_Key)
{
  const std::string Path = Tool_Path_Of(Argument);
  // Mending writes the map again: its save lock from before it is read, as Tool_Edit_Map holds it.
  std::optional<TGbx_Save_Lock> Lock;
  if (Request.Fix)
  {
    Tool_Working_On(Path);
    // Lock is declared outside this block so that it is held until the function returns, over the
    // load, the mending, the save and the second check.
    Lock = Tool_Lock_For_Saving(Path);
    if (!Lock)
      return false;
  }
  std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, true, Xor_Key);
  if (!Challenge)
    return false;
  std::vector<TTMF_Map_Problem> Problems = TMF_Check_Map(Challenge->File.Image, Challenge->List, Xor_Key);
  std::vector<TTMF_Map_Problem> Mended;
  std::optional<std::string> Saved;
  // Without a mendable problem nothing is saved, even with --fix.
  const bool Mendable =
    std::any_of(Problems.begin(), Problems.end(), [](const TTMF_Map_Problem& Problem) { return Problem.Mendable; });
  if (Request.Fix && Mendable)
  {
    // Mending changes the loaded image itself, which the save then writes.
    Mended = TMF_Mend_Map(Challenge->File.Image, Challenge->List, Xor_Key).Mended;
    Saved = Tool_Save_File(Path, Challenge->File.Image, Xor_Key);
    if (!Saved)
      return false;
    // The list from the load describes the image before mending, so the blocks are read again from
    // the mended one.
    Problems = TMF_Check_Map(Challenge->File.Image,
                             Gbx_Read_Block_Address_List(Challenge->File.Image, Xor_Key), Xor_Key);
  }

  if (Request.Json)
  {
    TTool_Json_Object Object(File_Indent);
    Object.Utf8("file", Argument.toStdString()).Json("problems", Json_Problems(Problems));
    // Under --fix the key is there even when nothing was mended, as an empty array.
    if (Request.Fix)
      Object.Json("mended", Json_Problems(Mended));
    Tool_Print(Json_Separator + Object.Text());
    // Only a printed object changes the separator, so a file that failed to load leaves no stray
    // comma.
    Json_Separator = ",\n" + std::string(File_Indent, ' ');
  }
  else
  {
    Print_Problems(Path, Mended, " (mended)");
    if (Saved)
      Tool_Print(Path + ": saved" + Tool_Save_Note(*Saved, Challenge->File.Expanded_From_Lzo) + '\n');
    Print_Problems(Path, Problems, "");
  }
  // Judged after mending: a file whose problems were all mended passes.
  return Problems.empty();
}
}

int Tool_Check(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCheck_Request Request;
  if (const std::optional<int> Exit = Parse(Arguments, Request))
    return *Exit;
  int Exit_Code = Tool_Exit::Ok;
  const std::string First_Separator = "\n" + std::string(File_Indent, ' ');
  std::string Json_Separator = First_Separator;
  if (Request.Json)
    Tool_Print("{\n  \"format\": " + std::to_string(Tool_Json_Format) + ",\n  \"files\": [");
  for (const QString& Argument : Request.Files)
    if (!Check_File(Request, Argument, Json_Separator, Xor_Key))
      Exit_Code = Tool_Exit::Failure;
  // An unchanged separator means that no object was printed, as when every file failed to load;
  // the array then closes as [].
  if (Request.Json)
    Tool_Print(Json_Separator == First_Separator ? "]\n}\n" : "\n  ]\n}\n");
  return Exit_Code;
}
