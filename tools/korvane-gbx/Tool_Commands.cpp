/*
 * Carries out six commands on GBX files: describing them, listing blocks, expanding compressed
 * bodies, turning all blocks, changing one block and collecting block names. Each parses its
 * arguments with TCommand_Line and ends at once if that gives an exit code. Files are loaded into
 * an image in memory, and for a challenge a walk over that image gives the list of block offsets
 * the block commands work from. Turning and changing blocks edit the image and save it as the last
 * step, so an error before that leaves the file as it was. Results go to standard output, errors
 * to standard error.
 */
#include "Tool_Commands.h"

#include "Tool_Files.h"
#include "Tool_Name_Lists.h"

#include "challenge/Gbx_Challenge_Edit.h"
#include "challenge/Gbx_Challenge_Lines.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Name_Lists.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace
{
// Encodes the name as QFile does for the file system, so that the std::string paths used for
// loading and saving mean the same file as the Qt calls on the argument.
std::string Path_Of(const QString& Argument)
{
  return QFile::encodeName(Argument).toStdString();
}

// Prints the one error line and hands back the Failure code, so a caller can return it, or store
// it and go on with the next file.
int Fail(const std::string& File, const std::string& Message)
{
  std::cerr << File << ": " << Message << '\n';
  return Tool_Exit::Failure;
}

// A text from a file shown in a message: control characters written as \xNN.
std::string Printable(const std::string& Text)
{
  std::string Shown;
  for (const char Character : Text)
  {
    // Plain char may be signed: a byte such as 0xE9 would then be negative and wrongly count as
    // below 0x20.
    const auto Code = static_cast<unsigned char>(Character);
    if (Code < 0x20 || Code == 0x7F)
    {
      // Room for the backslash, the x, two hex digits and the ending null: a line feed becomes
      // \x0A.
      char Escape[5];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", Code);
      Shown += Escape;
    }
    else
      Shown += Character;
  }
  return Shown;
}

// Parses a command's arguments. Returns nothing when the command should go on, else the exit
// code: 0 once the help was printed, 2 after a usage error.
class TCommand_Line
{
public:
  TCommand_Line(const char* Command, const QString& Description) : Command(Command)
  {
    Parser.setApplicationDescription(Description);
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  }

  QCommandLineParser Parser;
  // Its initialiser calls into Parser, so Parser must stay declared above it: members are made in
  // the order of their declaration.
  const QCommandLineOption Help_Option = Parser.addHelpOption();

  [[nodiscard]] std::optional<int> Parse(const QStringList& Arguments)
  {
    if (!Parser.parse(Arguments))
      return Usage_Error(Parser.errorText().toStdString());
    if (Parser.isSet(Help_Option))
    {
      // The parser names the program by its path; the usage line names the command as typed.
      std::string Help = Parser.helpText().toStdString();
      // Replaces the program's path, which starts after the 7 characters of "Usage: " and ends
      // before " [options]". If either mark is missing, the text is printed unchanged.
      const std::size_t Options = Help.find(" [options]");
      if (Help.rfind("Usage: ", 0) == 0 && Options != std::string::npos)
        Help.replace(7, Options - 7, "korvane-gbx " + Command);
      std::cout << Help;
      // Ok is still a value in the optional and so ends the command: callers test whether there is
      // a code, not whether it is zero.
      return Tool_Exit::Ok;
    }
    return std::nullopt;
  }

  int Usage_Error(const std::string& Message) const
  {
    std::cerr << "korvane-gbx " << Command << ": " << Message << " (see korvane-gbx " << Command << " --help)\n";
    return Tool_Exit::Usage;
  }

  // An option's value as a whole number from Lowest to Highest; a usage error otherwise.
  [[nodiscard]] std::optional<long> Number(const QString& Option, long Lowest, long Highest, int& Exit_Code) const
  {
    // toLong gives 0 for text it cannot read, and 0 is in range for both options read here with a
    // lowest value of 0 or less, so the flag decides first.
    bool Is_Number = false;
    const long Value = Parser.value(Option).toLong(&Is_Number);
    if (!Is_Number || Value < Lowest || Value > Highest)
    {
      // Written only on failure; on success the caller's Exit_Code keeps its value.
      Exit_Code = Usage_Error("--" + Option.toStdString() + " takes a whole number from " + std::to_string(Lowest) +
                              " to " + std::to_string(Highest) + ", not \"" +
                              Parser.value(Option).toStdString() + "\"");
      return std::nullopt;
    }
    return Value;
  }

private:
  std::string Command;
};

// The default also takes in the type Unknown.
const char* File_Type_Name(std::uint8_t File_Type)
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

// A challenge loaded and walked, ready for the block commands.
class TWalked_Challenge
{
public:
  TTool_Loaded_File File;
  // Holds offsets into File.Image, so it is good only while the image keeps its layout. After an
  // edit that changes a length it must be read again, as Tool_Set_Block does after a rename.
  TTMF_Challenge_Block_Address_List List;
};

// Loads and walks a challenge; on failure prints the one line and returns nothing. A walk that
// the image's end cut short is refused when Whole_List_Needed: an edit over a list that stops
// early would leave the rest of the map unturned or misread.
std::optional<TWalked_Challenge> Walk_Loaded(const std::string& Path, TTool_Loaded_File File, bool Whole_List_Needed,
                                             std::uint8_t Xor_Key)
{
  TWalked_Challenge Walked;
  // File comes by value and is moved on, so a caller that gives it up with std::move does not copy
  // the image.
  Walked.File = std::move(File);
  if (!Walked.File.Ok)
  {
    Fail(Path, Walked.File.Error);
    return std::nullopt;
  }
  // A file of another class can load well too, but the walk reads a challenge's layout, so it must
  // not get that far.
  if (Walked.File.File_Type != Gbx_File_Type::Challenge)
  {
    Fail(Path, std::string("not a challenge (") + File_Type_Name(Walked.File.File_Type) + ")");
    return std::nullopt;
  }
  Walked.List = Gbx_Read_Block_Address_List(Walked.File.Image, Xor_Key);
  // When the whole list is not needed, a list cut short is handed on, and the caller has to look
  // at Walk_Cut_Short itself.
  if (Whole_List_Needed && Walked.List.Walk_Cut_Short)
  {
    Fail(Path, "the block list runs past the end of the body after " + std::to_string(Walked.List.Block_Count()) +
                   " blocks; nothing was written");
    return std::nullopt;
  }
  return Walked;
}

// For the commands that need nothing between loading and walking. Tool_Names calls the two steps
// itself, since it looks at the file's type in between.
std::optional<TWalked_Challenge> Load_And_Walk(const std::string& Path, bool Whole_List_Needed, std::uint8_t Xor_Key)
{
  return Walk_Loaded(Path, Tool_Load_File(Path, Xor_Key), Whole_List_Needed, Xor_Key);
}

std::string Json_String(const std::string& Text)
{
  // Texts in a challenge are bytes; each byte above 127 stands for its Latin-1 character.
  std::string Json = "\"";
  for (const char Character : Text)
  {
    const auto Code = static_cast<unsigned char>(Character);
    if (Character == '"' || Character == '\\')
    {
      Json += '\\';
      Json += Character;
    }
    else if (Code < 0x20 || Code >= 0x7F)
    {
      char Escape[7];
      std::snprintf(Escape, sizeof Escape, "\\u%04X", Code);
      Json += Escape;
    }
    else
      Json += Character;
  }
  return Json + '"';
}

// The tail of a result line. Each part brings its own leading comma, so the result can be joined
// on directly, and it is empty when there is neither a backup nor a formerly compressed body to
// tell of.
std::string Save_Note(const TTool_Saved_File& Saved, bool Was_Compressed)
{
  std::string Note;
  if (!Saved.Backup_Name.empty())
    Note += ", backup " + Saved.Backup_Name;
  if (Was_Compressed)
    Note += ", its LZO1X body now stored as the editor writes it";
  return Note;
}
}

// Describes each file as far as it can be read: the header values, then the body's form, then a
// challenge's environment and block count. Trouble with one file sets the exit code, and the loop
// goes on to the next.
int Tool_Info(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("info", "Shows the header, the body's form, the environment and the block count of each file.");
  Line.Parser.addPositionalArgument("FILE", "Challenge files (or other GBX files) to describe.", "FILE...");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  const QStringList Files = Line.Parser.positionalArguments();
  if (Files.isEmpty())
    return Line.Usage_Error("give at least one FILE");

  int Exit_Code = Tool_Exit::Ok;
  bool First = true;
  for (const QString& Argument : Files)
  {
    const std::string Path = Path_Of(Argument);
    const TTool_Loaded_File File = Tool_Load_File(Path, Xor_Key);
    // Tested before Ok: with an unknown type there are no header values worth showing, while a
    // known type with an unreadable body still gets its header lines below.
    if (File.File_Type == Gbx_File_Type::Unknown)
    {
      // Error may be empty here, so a message is supplied for that case.
      Exit_Code = Fail(Path, File.Error.empty() ? "not a GBX file of the handled layout" : File.Error);
      continue;
    }
    // The blank line stands between files that are shown; one refused above leaves First as it was
    // and adds none.
    if (!First)
      std::cout << '\n';
    First = false;
    std::cout << "File: " << Path << '\n'
              << "File type: " << int{File.File_Type} << " (" << File_Type_Name(File.File_Type) << ")\n"
              << "File length: " << File.File_Length << '\n'
              << "Data offset: " << File.Info.Data_Offset << '\n'
              << "Uncompressed size: " << File.Info.Uncompressed_Size << '\n'
              << "Compressed size: " << File.Info.Compressed_Size << '\n';
    if (!File.Ok)
    {
      // The header lines are already out, so the output says what became of the body, and the
      // reason goes to standard error.
      std::cout << "Body: unreadable\n";
      Exit_Code = Fail(Path, File.Error);
      continue;
    }
    std::cout << "Body: "
              << (File.Compressed ? "LZO1X compressed (korvane-gbx expand makes it openable in the editor)"
                                  : "plain literal runs (the editor opens it)")
              << '\n';
    if (File.File_Type != Gbx_File_Type::Challenge)
      continue;
    // Walk_Loaded is not needed, as Ok and the type are settled above. A list cut short is still
    // shown with the blocks it has, and only then reported as a failure.
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(File.Image, Xor_Key);
    std::cout << "Environment: " << Printable(List.Environment) << '\n' << "Blocks: " << List.Block_Count() << '\n';
    if (List.Walk_Cut_Short)
      Exit_Code = Fail(Path, "the block list runs past the end of the body after " +
                                 std::to_string(List.Block_Count()) + " blocks");
  }
  return Exit_Code;
}

// Prints the editor's lines or a JSON array. Either text is built whole before it is printed. A
// list cut short still prints the blocks that were read, and the command then ends with Failure.
int Tool_Blocks(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("blocks", "Prints the block list exactly as the editor shows it: the count line, then one "
                               "line per block with its offset in the file as the editor saves it. A compressed "
                               "map is expanded in memory first, so its offsets are those of the file that "
                               "korvane-gbx expand writes.");
  const QCommandLineOption Json_Option("json", "One JSON object per block instead of the editor's lines.");
  Line.Parser.addOption(Json_Option);
  Line.Parser.addPositionalArgument("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  if (Line.Parser.positionalArguments().size() != 1)
    return Line.Usage_Error("give exactly one FILE");
  const std::string Path = Path_Of(Line.Parser.positionalArguments().front());

  // Nothing is written here, so a list cut short is good enough to show; the end of the function
  // reports it.
  const std::optional<TWalked_Challenge> Walked = Load_And_Walk(Path, false, Xor_Key);
  if (!Walked)
    return Tool_Exit::Failure;
  const TFlexible_Byte_Array& Image = Walked->File.Image;
  const TTMF_Challenge_Block_Address_List& List = Walked->List;
  // Added to an offset in the expanded image, this gives the offset in the file as the editor
  // saves it.
  const std::int32_t Size_Delta = Gbx_Packed_Size_Delta(Image, Xor_Key);

  if (!Line.Parser.isSet(Json_Option))
  {
    std::string Text;
    for (const std::string& Shown : TMF_Block_List_Lines(Image, List, Size_Delta, Xor_Key))
    {
      Text += Shown;
      Text += '\n';
    }
    std::cout << Text;
  }
  else
  {
    std::string Text = "[";
    for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    {
      // The read works on a copy, so the list keeps the start of the record for the offset printed
      // below.
      std::uint32_t Cursor = List.Block_Offsets[Block];
      const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Image, Cursor, false, Xor_Key);
      Text += Block == 0 ? "\n  " : ",\n  ";
      // Size_Delta is signed, and its cast to unsigned relies on wrap-around: an offset of 100
      // with a delta of -4 still gives 96.
      Text += "{\"index\": " + std::to_string(Block) +
              ", \"offset\": " + std::to_string(List.Block_Offsets[Block] + static_cast<std::uint32_t>(Size_Delta)) +
              ", \"name\": " + Json_String(TMF_Shown_Name(List, Name)) +
              ", \"name_in_record\": " + (Name.Index == 0 ? "true" : "false");
      // A block whose record does not fit in the image gets its name keys but none of the eight
      // byte keys, so a reader of the JSON must allow for their absence.
      if (TMF_Block_Record_Fits(Image, List, Block, Xor_Key))
      {
        const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
        // Each key names the byte at the same place in TTMF_Block_Bytes, so the order here must
        // follow it. Tool_Set_Block has its options in this order too.
        static constexpr const char* Keys[] = {"direction", "x", "z", "y", "v1", "v2", "v3", "v4"};
        for (std::size_t Place = 0; Place < Bytes.size(); ++Place)
          Text += std::string(", \"") + Keys[Place] + "\": " + std::to_string(Bytes[Place]);
      }
      Text += "}";
    }
    Text += List.Block_Count() == 0 ? "]\n" : "\n]\n";
    std::cout << Text;
  }
  // Comes after the output, so the blocks that were read are shown while the exit code tells a
  // script that the list is not whole.
  if (List.Walk_Cut_Short)
    return Fail(Path, "the block list runs past the end of the body after " + std::to_string(List.Block_Count()) +
                          " blocks");
  return Tool_Exit::Ok;
}

// Each FILE goes one of three ways: it is reported when it does not load, left alone or copied
// when its body is not compressed, and otherwise saved in expanded form to its target. A failure
// is kept in the exit code and the next FILE is still handled.
int Tool_Expand(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("expand", "Decompresses the LZO1X body of maps saved by the game and writes them as the editor "
                               "writes them (one literal run), which both the editor and the game read. A file "
                               "that is overwritten is first copied to the first free FILE.bak1 ... FILE.bak9.");
  const QCommandLineOption Output_Option(QStringList{"o", "output"},
                                         "Write to OUT: a file for one FILE, or an existing folder.", "OUT");
  const QCommandLineOption In_Place_Option("in-place", "Replace each FILE, after a backup copy.");
  Line.Parser.addOption(Output_Option);
  Line.Parser.addOption(In_Place_Option);
  Line.Parser.addPositionalArgument("FILE", "Challenge files saved by the game.", "FILE...");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  const QStringList Files = Line.Parser.positionalArguments();
  if (Files.isEmpty())
    return Line.Usage_Error("give at least one FILE");
  const bool In_Place = Line.Parser.isSet(In_Place_Option);
  const bool Has_Output = Line.Parser.isSet(Output_Option);
  // Neither is the default on purpose: the tool never guesses where to write a map.
  if (In_Place == Has_Output)
    return Line.Usage_Error("give either -o OUT or --in-place");
  const QString Output = Line.Parser.value(Output_Option);
  // A path that does not exist is no folder either, so several FILEs with such an OUT are refused
  // below before any is written, instead of all going to one file.
  const bool Output_Is_Folder = Has_Output && QFileInfo(Output).isDir();
  if (Has_Output && Files.size() > 1 && !Output_Is_Folder)
    return Line.Usage_Error("with several FILEs, -o must name an existing folder");

  int Exit_Code = Tool_Exit::Ok;
  for (const QString& Argument : Files)
  {
    const std::string Path = Path_Of(Argument);
    // In place the source is its own target. With a folder the map keeps its file name: maps/A.Gbx
    // with -o out goes to out/A.Gbx. Otherwise OUT is the file itself.
    const std::string Target = In_Place ? Path
                               : Output_Is_Folder
                                   ? Path_Of(QDir(Output).filePath(QFileInfo(Argument).fileName()))
                                   : Path_Of(Output);
    const TTool_Loaded_File File = Tool_Load_File(Path, Xor_Key);
    if (!File.Ok)
    {
      Exit_Code = Fail(Path, File.Error);
      continue;
    }
    if (!File.Compressed)
    {
      // Already in the editor's form: in place nothing is touched; with -o the copy is made
      // unchanged, so that OUT holds the openable map either way.
      if (In_Place || QFileInfo(QFile::decodeName(Target.c_str())) == QFileInfo(Argument))
      {
        // Reached with -o as well, when OUT is the FILE itself: there is nothing to copy, and no
        // backup is made.
        std::cout << Path << ": already plain literal runs, left as it is\n";
        continue;
      }
      // Empty means one of two things: there is no target to replace, or no free backup name was
      // found. The test below looks for the target again to tell them apart, and refuses to
      // replace a file that has no backup.
      const std::string Backup = Gbx_File_Exists(Target) ? Tool_Free_Backup_Name(Target) : std::string();
      if (Gbx_File_Exists(Target) && (Backup.empty() || !Gbx_Copy_File(Target, Backup)))
      {
        Exit_Code = Fail(Target, "cannot make a backup copy before replacing it; nothing was written");
        continue;
      }
      // Copies the file itself, not the loaded image, so OUT gets the same bytes.
      if (!Gbx_Copy_File(Path, Target))
      {
        Exit_Code = Fail(Target, "cannot be written");
        continue;
      }
      std::cout << Path << ": already plain literal runs, copied unchanged to " << Target
                << (Backup.empty() ? "" : ", backup " + Backup) << '\n';
      continue;
    }
    // Here the save sees to the backup and gives its name in Saved.Backup_Name, whereas the plain
    // copy above has to make its own.
    const TTool_Saved_File Saved = Tool_Save_File(Target, File.Image, true, Xor_Key);
    if (!Saved.Ok)
    {
      Exit_Code = Fail(Target, Saved.Error);
      continue;
    }
    std::cout << Path << ": expanded " << File.Info.Compressed_Size << " body bytes to "
              << File.Info.Uncompressed_Size << ", written to " << Target
              << (Saved.Backup_Name.empty() ? "" : ", backup " + Saved.Backup_Name) << '\n';
  }
  return Exit_Code;
}

// Checks every option before the map is loaded, makes all turns in memory and saves once, so any
// number of turns leaves a single backup.
int Tool_Rotate(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("rotate", "Turns every block of the map as the editor's rotation does, and saves the map after "
                               "a backup copy to the first free FILE.bak1 ... FILE.bak9.");
  const QCommandLineOption Zone_Option("zone", "Size N of the square zone, 0 to 255 (the editor offers 0 to 150).",
                                       "N");
  const QCommandLineOption Turns_Option("turns",
                                        "Number K of -90 degree turns (default 1). A negative K turns +90 degrees, "
                                        "which the editor does in its fixed zone of 31 only, so it needs --zone 31.",
                                        "K", "1");
  Line.Parser.addOption(Zone_Option);
  Line.Parser.addOption(Turns_Option);
  Line.Parser.addPositionalArgument("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  if (Line.Parser.positionalArguments().size() != 1)
    return Line.Usage_Error("give exactly one FILE");
  // The option has no default. This test of its own tells a missing --zone from one with a bad
  // number.
  if (!Line.Parser.isSet(Zone_Option))
    return Line.Usage_Error("--zone N is required");
  // Number sets this only when it refuses a value, and both returns below happen only then.
  int Exit_Code = Tool_Exit::Usage;
  const std::optional<long> Zone = Line.Number("zone", 0, 255, Exit_Code);
  if (!Zone)
    return Exit_Code;
  const std::optional<long> Turns = Line.Number("turns", -1000, 1000, Exit_Code);
  if (!Turns)
    return Exit_Code;
  // Zero is within the range accepted above, but would save the map again with no block turned.
  if (*Turns == 0)
    return Line.Usage_Error("--turns 0 would change nothing");
  // TMF_Rotate_Plus90 takes no zone size, so another --zone would be ignored without a word; it is
  // refused instead.
  if (*Turns < 0 && *Zone != TMF_Plus90_Zone_Size)
    return Line.Usage_Error("a negative --turns (+90 degrees) works in the zone of 31 only");
  const std::string Path = Path_Of(Line.Parser.positionalArguments().front());

  std::optional<TWalked_Challenge> Walked = Load_And_Walk(Path, true, Xor_Key);
  if (!Walked)
    return Tool_Exit::Failure;
  // A turn rewrites bytes in place and never changes a length, so one walk serves every turn.
  for (long Turn = 0; Turn < (*Turns > 0 ? *Turns : -*Turns); ++Turn)
  {
    // The sign of K picks the direction and its size the count: -3 makes three turns of +90
    // degrees. The cast of Zone to a byte loses nothing, as Number held it to 0 to 255.
    if (*Turns > 0)
      TMF_Rotate_Minus90(Walked->File.Image, Walked->List, static_cast<std::uint8_t>(*Zone), Xor_Key);
    else
      TMF_Rotate_Plus90(Walked->File.Image, Walked->List, Xor_Key);
  }
  const TTool_Saved_File Saved = Tool_Save_File(Path, Walked->File.Image, true, Xor_Key);
  if (!Saved.Ok)
    return Fail(Path, Saved.Error);
  std::cout << Path << ": " << Walked->List.Block_Count() << " blocks turned " << (*Turns > 0 ? *Turns : -*Turns)
            << (*Turns > 0 ? " time(s) -90 degrees in a zone of " + std::to_string(*Zone)
                           : std::string(" time(s) +90 degrees in the zone of 31"))
            << Save_Note(Saved, Walked->File.Compressed) << '\n';
  return Tool_Exit::Ok;
}

// Checks all new values before loading the map, then changes the name, then the bytes, and saves
// once at the end. The name comes first because a rename in the record can change its length and
// so move the bytes behind it; the list is read again before they are written.
int Tool_Set_Block(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("set-block",
                     "Changes one block as the editor's block save does, and saves the map after a backup copy to "
                     "the first free FILE.bak1 ... FILE.bak9. A block that refers to its name by the string table is "
                     "pointed at the first entry that reads TEXT; a block whose record holds the name is renamed in "
                     "place, which renames every block of that type.");
  const QCommandLineOption Name_Option("name", "The block's new name.", "TEXT");
  Line.Parser.addOption(Name_Option);
  // The place in this array is also the place in Byte_Meanings, in New_Bytes and in the block's
  // bytes, so all four must keep the same order.
  static constexpr const char* Byte_Options[] = {"direction", "x", "z", "y", "v1", "v2", "v3", "v4"};
  static constexpr const char* Byte_Meanings[] = {"Direction, 0 to 3.", "X coordinate, 0 to 255.",
                                                  "Z coordinate, 0 to 255.", "Y coordinate, 0 to 255.",
                                                  "Variation byte 1, 0 to 255.", "Variation byte 2, 0 to 255.",
                                                  "Variation byte 3, 0 to 255.", "Variation byte 4, 0 to 255."};
  for (std::size_t Place = 0; Place < 8; ++Place)
    Line.Parser.addOption(QCommandLineOption(QString::fromLatin1(Byte_Options[Place]),
                                             QString::fromLatin1(Byte_Meanings[Place]), QStringLiteral("VALUE")));
  Line.Parser.addPositionalArgument("FILE", "The challenge file.");
  Line.Parser.addPositionalArgument("INDEX", "The block's number, as the block list shows it (from 0).");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  const QStringList Positional = Line.Parser.positionalArguments();
  if (Positional.size() != 2)
    return Line.Usage_Error("give FILE and INDEX");
  bool Is_Number = false;
  // Refuses text that is no whole number or does not fit in 32 bits. Whether the map has such a
  // block can be told only after loading.
  const std::uint32_t Block = Positional[1].toUInt(&Is_Number);
  if (!Is_Number)
    return Line.Usage_Error("INDEX must be a block number from 0, not \"" + Positional[1].toStdString() + "\"");

  // An empty place leaves the record's byte as it is, which keeps an option given as 0 apart from
  // one not given.
  std::array<std::optional<std::uint8_t>, 8> New_Bytes;
  bool Anything = Line.Parser.isSet(Name_Option);
  int Exit_Code = Tool_Exit::Usage;
  for (std::size_t Place = 0; Place < 8; ++Place)
  {
    const QString Option = QString::fromLatin1(Byte_Options[Place]);
    if (!Line.Parser.isSet(Option))
      continue;
    // The editor's direction edit holds 0 to 3; the tool refuses what the editor could not write.
    const std::optional<long> Value = Line.Number(Option, 0, Place == TMF_Block_Byte::Direction ? 3 : 255, Exit_Code);
    if (!Value)
      return Exit_Code;
    New_Bytes[Place] = static_cast<std::uint8_t>(*Value);
    Anything = true;
  }
  // Without this the map would be saved again, with a backup, for no change.
  if (!Anything)
    return Line.Usage_Error("nothing to change: give --name or one of the byte options");
  std::optional<std::string> New_Name;
  if (Line.Parser.isSet(Name_Option))
  {
    // Names are bytes; each character given stands for one Latin-1 byte.
    const QString Text = Line.Parser.value(Name_Option);
    // toLatin1 puts a substitute where a character has no Latin-1 byte. Turning the bytes back and
    // comparing finds that loss: é survives as 0xE9, a Greek letter does not.
    const QByteArray Bytes = Text.toLatin1();
    if (QString::fromLatin1(Bytes) != Text)
      return Line.Usage_Error("--name holds a character outside Latin-1, which a block name cannot store");
    New_Name = Bytes.toStdString();
  }
  const std::string Path = Path_Of(Positional[0]);

  std::optional<TWalked_Challenge> Walked = Load_And_Walk(Path, true, Xor_Key);
  if (!Walked)
    return Tool_Exit::Failure;
  // A reference, so the edits below reach the image that is saved at the end.
  TFlexible_Byte_Array& Image = Walked->File.Image;
  // A copy, since a rename below replaces it with a list read anew.
  TTMF_Challenge_Block_Address_List List = Walked->List;
  // Blocks count from 0, so an INDEX equal to the count is already too high: in a map of 10 blocks
  // the last is 9.
  if (Block >= List.Block_Count())
    return Fail(Path, "no block " + std::to_string(Block) + ": the map has " + std::to_string(List.Block_Count()) +
                          " blocks (0 to " + std::to_string(List.Block_Count()) + " - 1)");
  // Tested before the name is touched, because both the name and the eight bytes are read from
  // this record.
  if (!TMF_Block_Record_Fits(Image, List, Block, Xor_Key))
    return Fail(Path, "block " + std::to_string(Block) + " does not lie wholly inside the file; nothing was written");

  std::string Done;
  if (New_Name)
  {
    std::uint32_t Cursor = List.Block_Offsets[Block];
    const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Image, Cursor, false, Xor_Key);
    // With an index other than 0 the record only refers to the string table, so the change
    // concerns this block alone. With 0 the record holds the text that other blocks of the type
    // refer to, so changing it renames them too.
    if (Name.Index != 0)
    {
      // Unlike the editor, which still writes the eight bytes, a name no entry holds stops the
      // whole change: a script learns of it and the file stays as it was.
      if (!TMF_Point_Block_Name_At(Image, List, Block, *New_Name, Xor_Key))
        return Fail(Path, "block " + std::to_string(Block) + ": no entry of the string table reads \"" +
                              Printable(*New_Name) + "\"; nothing was written");
      Done = ", name \"" + Printable(*New_Name) + "\"";
    }
    else
    {
      (void)TMF_Rename_Block_Name(Image, List, Block, *New_Name, Xor_Key);
      // A new name of another length moves everything after it: going from 5 to 8 bytes shifts the
      // later blocks by 3, and the old offsets would miss them. The new walk must reach its end
      // with the same number of blocks, or the change is given up before saving.
      const TTMF_Challenge_Block_Address_List Renamed = Gbx_Read_Block_Address_List(Image, Xor_Key);
      if (Renamed.Walk_Cut_Short || Renamed.Block_Count() != List.Block_Count())
        return Fail(Path, "after the rename the block list no longer reads whole; nothing was written");
      List = Renamed;
      Done = ", renamed \"" + Printable(Name.Text) + "\" to \"" + Printable(*New_Name) +
             "\" for every block of that type";
    }
  }
  // All eight bytes are read, the given ones replaced and all eight written back: with --x 5 alone
  // the other seven keep their values. List already holds the new offsets if the block was
  // renamed.
  TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
  for (std::size_t Place = 0; Place < 8; ++Place)
    if (New_Bytes[Place])
      Bytes[Place] = *New_Bytes[Place];
  // The image may already hold the new name at this point, but it has not been saved, so the file
  // is unchanged.
  if (!TMF_Write_Block_Bytes(Image, List, Block, Bytes, Xor_Key))
    return Fail(Path, "block " + std::to_string(Block) + " does not lie wholly inside the file; nothing was written");

  const TTool_Saved_File Saved = Tool_Save_File(Path, Image, true, Xor_Key);
  if (!Saved.Ok)
    return Fail(Path, Saved.Error);
  std::cout << Path << ": block " << Block << " saved" << Done << Save_Note(Saved, Walked->File.Compressed) << '\n';
  return Tool_Exit::Ok;
}

// Works in two passes: the first reads all maps and gathers a set of names per environment, the
// second merges each set into its list file. An environment found in many maps is thus written
// once. A map or list that fails is reported and skipped, and the others are still handled.
int Tool_Names(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TCommand_Line Line("names", "Collects the block names of maps per environment and writes or merges the editor's "
                              "name lists \"Blocks-<environment>.Lst\", sorted, one name a line. Folders are "
                              "searched for *.Gbx files, also in their subfolders.");
  const QCommandLineOption Output_Option(QStringList{"o", "output"},
                                         "Folder of the lists (default: the current folder); made when missing.",
                                         "DIR", QStringLiteral("."));
  Line.Parser.addOption(Output_Option);
  Line.Parser.addPositionalArgument("FILE_OR_DIR", "Challenge files or folders holding them.", "FILE_OR_DIR...");
  if (const std::optional<int> Exit = Line.Parse(Arguments))
    return *Exit;
  const QStringList Sources = Line.Parser.positionalArguments();
  if (Sources.isEmpty())
    return Line.Usage_Error("give at least one FILE_OR_DIR");
  const QString Output = Line.Parser.value(Output_Option);

  int Exit_Code = Tool_Exit::Ok;
  // std::map keeps the environments sorted, so the lists are written and reported in the same
  // order whatever the order of the maps.
  std::map<std::string, TName_Set> Names_Per_Environment;
  std::uint32_t Maps_Read = 0;
  // Named_Explicitly tells a file given on the command line, where a wrong type is an error, from
  // one found in a folder, where it is passed over silently.
  const auto Collect = [&](const QString& Argument, bool Named_Explicitly) {
    const std::string Path = Path_Of(Argument);
    TTool_Loaded_File File = Tool_Load_File(Path, Xor_Key);
    // Ok is part of the test so that a file that did not load is not passed over: it goes on to
    // Walk_Loaded, which prints its error.
    if (File.Ok && File.File_Type != Gbx_File_Type::Challenge && !Named_Explicitly)
      return; // a replay or another GBX file lying among the maps of a folder
    const std::optional<TWalked_Challenge> Walked = Walk_Loaded(Path, std::move(File), true, Xor_Key);
    if (!Walked)
    {
      Exit_Code = Tool_Exit::Failure;
      return;
    }
    const std::string& Environment = Walked->List.Environment;
    // The environment is text from the map and becomes part of a file name in the second pass, so
    // it is checked before anything is stored under it.
    if (!Tool_Environment_Is_Safe(Environment))
    {
      Exit_Code = Fail(Path, "the environment name \"" + Printable(Environment) +
                                 "\" cannot name a list file; its blocks were skipped");
      return;
    }
    // Makes the set when an environment is first met, so even a map without blocks gets its
    // environment a list file.
    TName_Set& Names = Names_Per_Environment[Environment];
    for (std::uint32_t Block = 0; Block < Walked->List.Block_Count(); ++Block)
    {
      std::uint32_t Cursor = Walked->List.Block_Offsets[Block];
      const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Walked->File.Image, Cursor, false, Xor_Key);
      // A back-reference past the table names no block, and a name with a line end would
      // split into two lines of the list.
      if (Name.Index != 0 && !Gbx_Names_Table_Entry(Walked->List, Name.Index))
        continue;
      const std::string& Text = Gbx_Resolve_Indexed_String(Walked->List, Name);
      if (Tool_Name_Is_Listable(Text))
        Names.insert(Text);
    }
    // Counted last, so that a map turned away above does not count as read.
    ++Maps_Read;
  };

  for (const QString& Source : Sources)
  {
    const QFileInfo Info(Source);
    // Whatever is not a folder, even a path that does not exist, goes to Collect, where loading
    // decides.
    if (!Info.isDir())
    {
      Collect(Source, true);
      continue;
    }
    QStringList Found;
    // Qt matches these filters without regard to case unless told otherwise, so *.gbx finds
    // Map.Gbx too.
    QDirIterator Walk(Source, QStringList{QStringLiteral("*.gbx")}, QDir::Files, QDirIterator::Subdirectories);
    while (Walk.hasNext())
      Found << Walk.next();
    // The iterator promises no order; sorting makes the messages come in the same order on each
    // run.
    Found.sort();
    if (Found.isEmpty())
      Exit_Code = Fail(Path_Of(Source), "holds no *.Gbx file");
    for (const QString& Map : Found)
      Collect(Map, false);
  }

  // The folder is made only when there is a list to put in it. mkpath also succeeds when the
  // folder already exists.
  if (!Names_Per_Environment.empty() && !QDir().mkpath(Output))
    return Fail(Path_Of(Output), "the folder cannot be made");
  for (const auto& [Environment, Names] : Names_Per_Environment)
  {
    const std::string List_Path =
        Path_Of(QDir(Output).filePath(QString::fromLatin1(TMF_Name_List_File_Name(Environment).c_str())));
    TName_Set Merged;
    if (Gbx_File_Exists(List_Path))
    {
      std::vector<std::uint8_t> Bytes;
      std::string Error;
      if (!Tool_Read_File(List_Path, Bytes, Error))
      {
        // Writing over a list that could not be read would lose its names, so it is skipped while
        // the other environments go on.
        Exit_Code = Fail(List_Path, Error + "; it was left as it is");
        continue;
      }
      Tool_Add_Name_Lines(std::string(Bytes.begin(), Bytes.end()), Merged);
    }
    // Taken between the file's names and the collected ones, so only names the list lacked count
    // as new: 100 in the file and 20 collected, 15 of them known, give 105 names, 5 new.
    const std::size_t Before = Merged.size();
    Merged.insert(Names.begin(), Names.end());
    std::string Error;
    if (!Tool_Write_Name_List(List_Path, Merged, Error))
    {
      Exit_Code = Fail(List_Path, "cannot be written: " + Error);
      continue;
    }
    std::cout << List_Path << ": " << Merged.size() << " names, " << Merged.size() - Before << " new\n";
  }
  // After an error the lines on standard error already say why no map was read. What is left are
  // folders whose GBX files are all of other types.
  if (Maps_Read == 0 && Exit_Code == Tool_Exit::Ok)
    std::cout << "no challenge found\n";
  return Exit_Code;
}
