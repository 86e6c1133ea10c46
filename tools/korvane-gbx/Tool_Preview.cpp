/*
 * Turns one challenge file into a square PNG picture of its block layout. The command line is
 * checked in full before the map is loaded; the data then passes from the loaded challenge to a
 * layout, a rendered image and PNG bytes, which are written last. A step that fails ends the
 * command with an exit code, and no later step runs.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Map_Layout.h"
#include "qt_shared/Image_Bytes.h"
#include "qt_shared/Map_Painter.h"

namespace
{
// These limits feed both the help text of --size and the range check on its value, so the two stay
// in step.
constexpr long Smallest_Size = 16;
constexpr long Default_Size = 1024;
constexpr long Largest_Size = 8192;
}

int Tool_Preview(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("preview", "Draws the map seen from above, as the editor's Map page shows it, into a square "
                                     "PNG picture: each block a cell at its X and Y in the colour of its name, the "
                                     "highest of a stack with their count, its direction as an arrow.");
  const QCommandLineOption Output_Option(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                         QStringLiteral("The PNG file to write, - for standard output; an "
                                                        "existing file is replaced."),
                                         QStringLiteral("OUT.png"));
  const QCommandLineOption Size_Option(QStringLiteral("size"),
                                       QStringLiteral("The picture's width and height in pixels, %1 to %2 (default %3).")
                                         .arg(Smallest_Size)
                                         .arg(Largest_Size)
                                         .arg(Default_Size),
                                       QStringLiteral("N"), QString::number(Default_Size));
  Line.Parser.addOption(Output_Option);
  Line.Parser.addOption(Size_Option);
  Line.Positional("FILE", "The challenge file; - reads it from standard input.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
    return *Exit;
  // The parser has no notion of a required option, so a missing -o is caught here, before any map
  // is loaded.
  if (!Line.Is_Set(Output_Option))
    return Line.Usage_Error("-o OUT.png is required");
  // The upper limit keeps the number well within an int, which the casts to QSize below rely on.
  const std::optional<long> Size = Line.Number("size", Smallest_Size, Largest_Size);
  if (!Size)
    return Tool_Exit::Usage;
  const std::string Path = Tool_Path_Of(Line.Positionals().front());
  const std::string Output = Tool_Path_Of(Line.Value(Output_Option));

  const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, false, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  const TTMF_Map_Layout Layout = TMF_Map_Layout(Challenge->File.Image, Challenge->List, Xor_Key);
  // Drawn at the size asked for, and encoded for speed: the picture is flat colour.
  const std::vector<std::uint8_t> Png = Fast_Png_Bytes(Map_Render_Image(Layout, QSize(int(*Size), int(*Size))));
  // Empty bytes mean that drawing or encoding failed. Testing them before the write keeps an
  // existing output file from being replaced by an empty one.
  if (Png.empty())
    return Tool_Fail(Path, "the picture could not be drawn");
  if (!Tool_Write_Output(Output, Png))
    return Tool_Exit::Failure;
  // With -o - the picture itself goes to standard output, and this line, printed to the same
  // stream, would be mixed with the PNG bytes.
  if (!Tool_Is_Standard_Stream(Output))
    Tool_Print(Tool_Shown_Path(Path) + ": " + std::to_string(Layout.Width) + " x " + std::to_string(Layout.Height) +
               " cells drawn to " + Tool_Shown_Path(Output) + '\n');
  return Tool_Exit::Ok;
}
