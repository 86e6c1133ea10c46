#pragma once

#include "Tool_Command_Line.h"

#include "challenge/TMF_Block_Group_Edit.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What move, rotate --blocks, duplicate and delete share: the selection (--blocks LIST or --named
// TEXT), the step (--by DX,DZ,DY), --dry-run, and the run of the edit with its backup and report.

// Inclusive ranges of block numbers, as "3,7-12,40" gives them.
using TTool_Block_Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The ranges LIST names: numbers and inclusive ranges FIRST-LAST, comma-separated; nothing when
// LIST is empty, holds something else or a range that runs backward.
[[nodiscard]] std::optional<TTool_Block_Ranges> Tool_Parse_Block_Ranges(const std::string& List);

class TTool_Group_Request
{
public:
  std::string Path;
  TTool_Block_Ranges Ranges;     // with --blocks
  std::optional<std::string> Named; // with --named: the name's bytes
  TTMF_Group_Edit Edit;
  bool Dry_Run = false;
};

// Adds --blocks, --named and --dry-run, and --by when the edit takes a step (By_Default empty:
// --by is required). The command adds its FILE.
void Tool_Add_Group_Options(TTool_Command_Line& Line, bool With_Step, const char* By_Default);

// Whether the selection options are given at all (rotate turns the whole map without them).
[[nodiscard]] bool Tool_Group_Selected(const TTool_Command_Line& Line);

// Reads the options Tool_Add_Group_Options added, and FILE, into Request; nothing when the
// command should go on, else the usage error's exit code.
[[nodiscard]] std::optional<int> Tool_Parse_Group(const TTool_Command_Line& Line, bool With_Step,
                                                  TTool_Group_Request& Request);

// A whole command of one group edit (move, duplicate, delete): its command line of FILE and the
// options above (--by when By is not null, with By as its default unless empty), then the edit.
[[nodiscard]] int Tool_Run_Group_Command(const QStringList& Arguments, std::uint8_t Xor_Key, const char* Command,
                                         const char* Description, TTMF_Group_Edit_Kind Kind, const char* By);

// Loads the map, finds the blocks, makes the edit Times times (a turn may be repeated) and saves it
// after a backup, or with Dry_Run prints what would change and writes nothing. The exit code.
[[nodiscard]] int Tool_Run_Group_Edit(const TTool_Group_Request& Request, long Times, std::uint8_t Xor_Key);
