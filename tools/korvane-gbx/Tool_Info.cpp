/*
 * Describes each file given to the info command, as text or as one JSON document. Tool_Info loads
 * a file, Facts_Of gathers what can be known of it, and Print_Text or Json_Of turns those facts
 * into output. List, Header and Thumbnail_Size are filled in only for a file that opened, so both
 * writers test Opened() before using them. A failing file does not stop the run: it is reported,
 * the loop goes on, and the exit code keeps the failure.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Text.h"
#include "qt_shared/Map_Thumbnail.h"

namespace
{
// What info says of one file: the header's layout, and for a file that opened, its body, its block
// list and the game's own description of the map.
class TFile_Facts
{
public:
  std::string Path;
  std::string Shown_Path; // as Tool_Shown_Path shows it
  TGbx_Loaded_File File;
  TTMF_Challenge_Block_Address_List List;
  TTMF_Challenge_Header Header;
  QSize Thumbnail_Size;
};

TFile_Facts Facts_Of(const std::string& Path, TGbx_Loaded_File File, std::uint8_t Xor_Key)
{
  // The parameter File is moved from here, so everything below has to read Facts.File.
  TFile_Facts Facts{Path, Tool_Shown_Path(Path), std::move(File), {}, {}, {}};
  if (!Facts.File.Opened())
    return Facts;
  Facts.List = Gbx_Read_Block_Address_List(Facts.File.Image, Xor_Key);
  Facts.Header = TMF_Read_Challenge_Header(Facts.File.Image, Xor_Key);
  // Measured on the upright picture, so width and height are those of the turned image. A picture
  // that could not be decoded has an empty size, which both writers take as no thumbnail.
  Facts.Thumbnail_Size = TMF_Upright_Thumbnail(Facts.Header.Thumbnail_Jpeg).size();
  return Facts;
}

std::string Body_Form(const TGbx_Loaded_File& File)
{
  // Opened() is asked first, so an unopened file is never called plain just because
  // Expanded_From_Lzo is false. Text and JSON share these words.
  return !File.Opened() ? "unreadable" : File.Expanded_From_Lzo ? "LZO1X compressed" : "plain literal runs";
}

void Print_Line(std::string& Text, const char* Caption, const std::string& Value)
{
  // A detail the map lacks leaves no line at all, rather than a caption with nothing after it.
  if (!Value.empty())
    Text += std::string(Caption) + ": " + Gbx_Escaped_Text(Value) + '\n';
}

void Print_Time(std::string& Text, const char* Caption, std::optional<std::uint32_t> Time)
{
  // A missing time becomes an empty string, which Print_Line drops. A time of 0 is still a value
  // and goes through TMF_Time_Text.
  Print_Line(Text, Caption, Time ? TMF_Time_Text(*Time) : std::string());
}

void Print_Text(const TFile_Facts& Facts)
{
  const TGbx_Loaded_File& File = Facts.File;
  // These lines come from the file's header and are given even when the body is unreadable; the
  // reason for that is reported by Tool_Info after this text.
  std::string Text = "File: " + Facts.Shown_Path + "\nFile type: " + std::to_string(File.File_Type) + " (" +
                     Tool_File_Type_Name(File.File_Type) + ")\nFile length: " + std::to_string(File.File_Length) +
                     "\nData offset: " + std::to_string(File.Info.Data_Offset) +
                     "\nUncompressed size: " + std::to_string(File.Info.Uncompressed_Size) +
                     "\nCompressed size: " + std::to_string(File.Info.Compressed_Size) + "\nBody: " + Body_Form(File) +
                     (!File.Opened()             ? "\n"
                      : File.Expanded_From_Lzo ? " (the editor opens it expanded)\n"
                                               : " (the editor opens it)\n");
  if (File.Opened())
  {
    const TTMF_Challenge_Header& Header = Facts.Header;
    Text += "Environment: " + Gbx_Escaped_Text(Facts.List.Environment) + "\nBlocks: " +
            std::to_string(Facts.List.Block_Count()) + '\n';
    Print_Line(Text, "Name", TMF_Plain_Text(Header.Name));
    Print_Line(Text, "Author", Header.Author);
    Print_Line(Text, "Mood", Header.Mood);
    Print_Line(Text, "Type", Header.Type);
    Print_Time(Text, "Author time", Header.Author_Time);
    Print_Time(Text, "Gold time", Header.Gold_Time);
    Print_Time(Text, "Silver time", Header.Silver_Time);
    Print_Time(Text, "Bronze time", Header.Bronze_Time);
    if (!Facts.Thumbnail_Size.isEmpty())
      Text += "Thumbnail: " + std::to_string(Facts.Thumbnail_Size.width()) + " x " +
              std::to_string(Facts.Thumbnail_Size.height()) + ", " + std::to_string(Header.Thumbnail_Jpeg.size()) +
              " bytes of JPEG\n";
  }
  Tool_Print(Text);
}
}

namespace
{
// Each file's object is a member of the array "files", at an indent of 4.
constexpr int File_Indent = 4;

std::string Json_Times(const TTMF_Challenge_Header& Header)
{
  // The times object sits inside a file's object, so its indent is 4 + 2 = 6.
  return TTool_Json_Object(File_Indent + 2)
    .Number("author", Header.Author_Time)
    .Number("gold", Header.Gold_Time)
    .Number("silver", Header.Silver_Time)
    .Number("bronze", Header.Bronze_Time)
    .Text();
}

std::string Json_Problems(const TTMF_Challenge_Header& Header)
{
  std::string Problems = "[";
  for (const TTMF_Header_Problem& Problem : Header.Problems)
  {
    // The text is one character long, the opening bracket, only before the first problem, so that
    // one gets no comma: problems A and B give [A, B], and none gives [].
    Problems += Problems.size() == 1 ? "" : ", ";
    Tool_Append_Json_Utf8(Problems, Problem.Text);
  }
  return Problems + "]";
}

std::string Json_Of(const TFile_Facts& Facts)
{
  const TGbx_Loaded_File& File = Facts.File;
  const TTMF_Challenge_Header& Header = Facts.Header;
  TTool_Json_Object Object(File_Indent);
  Object.Utf8("file", Facts.Shown_Path).Number("file_type", File.File_Type).Number("file_length", File.File_Length);
  Object.Number("data_offset", File.Info.Data_Offset).Number("uncompressed_size", File.Info.Uncompressed_Size);
  Object.Number("compressed_size", File.Info.Compressed_Size).Bytes("body", Body_Form(File));
  // An unopened file's object ends here with "error" in place of the map's fields, so a reader of
  // the JSON must not expect "environment" and the keys after it in every object.
  if (!File.Opened())
    return Object.Utf8("error", Tool_Load_Error(File)).Text();
  Object.Bytes("environment", Facts.List.Environment).Number("blocks", Facts.List.Block_Count());
  Object.Boolean("block_list_whole", !Facts.List.Walk_Cut_Short).Utf8("uid", Header.Uid);
  Object.Utf8("name", TMF_Plain_Text(Header.Name)).Utf8("name_formatted", Header.Name);
  Object.Utf8("author", Header.Author).Utf8("header_environment", Header.Environment).Utf8("mood", Header.Mood);
  Object.Utf8("type", Header.Type).Number("laps", Header.Laps).Number("price", Header.Price);
  Object.Json("times", Json_Times(Header)).Number("author_score", Header.Author_Score);
  // The key is present for every opened map, with null standing for no usable picture.
  Object.Json("thumbnail", Facts.Thumbnail_Size.isEmpty()
                             ? std::string("null")
                             : TTool_Json_Object(File_Indent + 2)
                                 .Number("width", static_cast<std::uint32_t>(Facts.Thumbnail_Size.width()))
                                 .Number("height", static_cast<std::uint32_t>(Facts.Thumbnail_Size.height()))
                                 .Number("jpeg_bytes", Header.Thumbnail_Jpeg.size())
                                 .Text());
  return Object.Utf8("comments", Header.Comments).Json("header_problems", Json_Problems(Header)).Text();
}
}

int Tool_Info(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("info", "Shows the header, the body's form, the environment and block count of each file, "
                                  "and the map's own description: its name (without formatting codes), author, "
                                  "mood, type, medal times and thumbnail.");
  const QCommandLineOption Json_Option(
    QStringLiteral("json"), QStringLiteral("A JSON object holding all of it: its format and one object per file."));
  Line.Parser.addOption(Json_Option);
  Line.Positional("FILE", "Challenge files (or other GBX files) to describe; - reads one from standard input.",
                  "FILE...");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, -1))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
    return *Exit;

  const bool Json = Line.Is_Set(Json_Option);
  int Exit_Code = Tool_Exit::Ok;
  const std::string First_Separator = Json ? "\n" + std::string(File_Indent, ' ') : "";
  // Printed before each entry rather than after it, so a skipped file leaves no stray comma. In
  // JSON the first entry gets a line break and four spaces, and later ones the same after a comma;
  // in text the first gets nothing and later ones a blank line.
  std::string Separator = First_Separator;
  if (Json)
    Tool_Print("{\n  \"format\": " + std::to_string(Tool_Json_Format) + ",\n  \"files\": [");
  for (const QString& Argument : Line.Positionals())
  {
    const std::string Path = Tool_Path_Of(Argument);
    std::optional<TGbx_Loaded_File> File = Tool_Load_File(Path, Xor_Key);
    // Files that could not be read or are not of a challenge type get no entry, just a failure
    // line. A challenge that was read but did not open passes this test, and is described as far
    // as possible before its failure is reported.
    if (!File || !Gbx_Is_Challenge_Type(File->File_Type))
    {
      // Without a File the failure line was already printed by Tool_Load_File, so only the exit
      // code is set.
      Exit_Code = File ? Tool_Fail(Path, Tool_Load_Error(*File)) : Tool_Exit::Failure;
      continue;
    }
    const TFile_Facts Facts = Facts_Of(Path, std::move(*File), Xor_Key);
    Tool_Print(Separator);
    Separator = Json ? ",\n" + std::string(File_Indent, ' ') : "\n";
    if (Json)
      Tool_Print(Json_Of(Facts));
    else
      Print_Text(Facts);
    if (!Facts.File.Opened())
      Exit_Code = Tool_Fail(Path, Tool_Load_Error(Facts.File));
    else if (Facts.List.Walk_Cut_Short)
      Exit_Code = Tool_Fail(Path, Tool_Cut_Short_Error(Facts.List.Block_Count()));
  }
  // An unchanged separator means no object was printed, and the array closes at once as []. After
  // one or more objects the bracket goes on its own line. This runs after failures too, so the
  // document is still closed.
  if (Json)
    Tool_Print(Separator == First_Separator ? "]\n}\n" : "\n  ]\n}\n");
  return Exit_Code;
}
