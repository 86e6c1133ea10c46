/*
 * Extracts a map's thumbnail into a JPEG file or standard output. Arguments are checked first,
 * then the challenge is loaded, its header read, and the stored picture turned upright and encoded
 * again. Output is written only once that has produced a picture, so a map without a usable
 * thumbnail does not replace an existing file.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Challenge_Header.h"
#include "qt_shared/Map_Thumbnail.h"

int Tool_Thumbnail(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  const std::string Description = "Writes the map's thumbnail, the picture the game shows of it, as a JPEG file: "
                                  "the header stores it upside down, so it is turned upright and encoded again "
                                  "(JPEG quality " +
                                  std::to_string(TMF_Thumbnail_Jpeg_Quality) + ").";
  // Description is a named local, so the pointer from c_str() stays valid for as long as Line
  // exists.
  TTool_Command_Line Line("thumbnail", Description.c_str());
  const QCommandLineOption Output_Option(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                         QStringLiteral("The JPEG file to write, - for standard output; an "
                                                        "existing file is replaced."),
                                         QStringLiteral("OUT.jpg"));
  Line.Parser.addOption(Output_Option);
  Line.Positional("FILE", "The challenge file; - reads it from standard input.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
    return *Exit;
  // Parse counts only positional arguments, so the required option needs its own check.
  if (!Line.Is_Set(Output_Option))
    return Line.Usage_Error("-o OUT.jpg is required");
  const std::string Path = Tool_Path_Of(Line.Positionals().front());
  const std::string Output = Tool_Path_Of(Line.Value(Output_Option));

  const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, false, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Challenge->File.Image, Xor_Key);
  const std::vector<std::uint8_t> Jpeg = TMF_Upright_Thumbnail_Jpeg(Header.Thumbnail_Jpeg);
  // An empty result has two causes, told apart by the stored bytes: none at all, or bytes that
  // could not be turned into a picture.
  if (Jpeg.empty())
    return Tool_Fail(Path, Header.Thumbnail_Jpeg.empty() ? "holds no thumbnail" : "its thumbnail is no JPEG picture");
  if (!Tool_Write_Output(Output, Jpeg))
    return Tool_Exit::Failure;
  // With - as output, the status line is left out so it cannot mix with the JPEG bytes.
  if (!Tool_Is_Standard_Stream(Output))
    Tool_Print(Tool_Shown_Path(Path) + ": thumbnail written to " + Tool_Shown_Path(Output) + '\n');
  return Tool_Exit::Ok;
}
