#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Save_Lock.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reading challenge files in either body form for a command, and writing them back after a backup
// copy. Each failure is reported through Tool_Fail, naming the file.

// What a file type is called in korvane-gbx's output.
[[nodiscard]] const char* Tool_File_Type_Name(std::uint8_t File_Type);

// Why a file did not load, in one line: the core's code, and why its bytes could not be read (in the
// system's words: "No such file or directory") or what liblzo2 said of the body.
[[nodiscard]] std::string Tool_Load_Error(const TGbx_Loaded_File& File);

// Loads a file in either body form (Gbx_Load_File_Any_Body), "-" being standard input, read to its end.
// Nothing, after the failure line, when the system failed to read it; a file that did not open is
// returned, not reported.
[[nodiscard]] std::optional<TGbx_Loaded_File> Tool_Load_File(const std::string& Path, std::uint8_t Xor_Key);

// A challenge loaded in either body form and walked.
class TTool_Challenge
{
public:
  TGbx_Loaded_File File;
  TTMF_Challenge_Block_Address_List List;
};

// Loads and walks a challenge (any of the three classes the editor opens). Nothing, after the
// failure line, when it does not load or, with Whole_List_Needed, when its block list runs past the
// end of the body: an edit over a list that stops early would leave the rest of the map unturned.
[[nodiscard]] std::optional<TTool_Challenge> Tool_Load_Challenge(const std::string& Path, bool Whole_List_Needed,
                                                                 std::uint8_t Xor_Key);

// The failure line of a block list cut short after Block_Count blocks.
[[nodiscard]] std::string Tool_Cut_Short_Error(std::uint32_t Block_Count);

// Why a file about to be replaced was not backed up.
enum class TTool_Backup_Refusal
{
  None,
  All_Names_Taken, // every backup name, .bak1 to .bak9 (Gbx_Backup_Count), stands for an older copy
  Copy_Failed
};

class TTool_Backup
{
public:
  TTool_Backup_Refusal Refusal = TTool_Backup_Refusal::None;
  std::string Name;   // the copy made, or the one that failed; empty when there was nothing to copy
  std::string Reason; // Copy_Failed: why, naming what was found
};

// Why a write stopped short.
inline constexpr const char* Tool_Short_Write_Reason =
  "the disk, the quota or the file size limit let fewer bytes be written";

// The save lock of Path (Gbx_Lock_For_Saving): every command that replaces a file holds it from before
// it reads the file on disk (to edit it or to back it up) until the replacement is in place. Nothing,
// after the failure line "PATH: another program is saving it; nothing was written", when another
// program held it all the time the lock waits, or when it cannot be taken at all. Commands that edit a
// map take it through Tool_Edit_Map; Tool_Save_File and Tool_Write_Output take it again (shared) for
// their own step, so a command that only writes needs nothing more.
[[nodiscard]] std::optional<TGbx_Save_Lock> Tool_Lock_For_Saving(const std::string& Path);

// Copies Path to its first free backup name (Gbx_Free_Backup_Name) when it exists; makes nothing when
// it does not. Whoever gets a refusal writes nothing over Path: the tool never replaces a file it
// could not back up first. Reports nothing; the caller puts a refusal into words.
[[nodiscard]] TTool_Backup Tool_Back_Up(const std::string& Path);

// Saves Image over Path through Gbx_Save_File, after a backup copy (Tool_Back_Up), both under Path's
// save lock. Refuses, writing nothing, when the lock or the backup is refused. A command that read
// Path to make Image holds the lock from before that read (Tool_Edit_Map does). The name of the
// backup made (empty when none was), or nothing after the failure line. A Path "-" is standard
// output: the file's bytes are printed, no backup made and no lock taken.
[[nodiscard]] std::optional<std::string> Tool_Save_File(const std::string& Path, const TFlexible_Byte_Array& Image,
                                                        std::uint8_t Xor_Key);

// One edit of a map, as rotate and set-block make it: under Path's save lock, loads Path with its whole
// block list, lets Edit change the image, saves it after a backup copy and prints "PATH: " + what Edit
// says it did + the save's note. Edit returns nothing after printing its own failure line; nothing is
// written then. A command that edits its map another way holds Tool_Lock_For_Saving as this does.
[[nodiscard]] int Tool_Edit_Map(const std::string& Path, std::uint8_t Xor_Key,
                                const std::function<std::optional<std::string>(TTool_Challenge&)>& Edit);

// Writes a file the command makes (a picture, a list) over Path, replacing it the way a map is
// replaced, under its save lock, or prints it when Path is "-" (standard output); false after the
// failure line.
[[nodiscard]] bool Tool_Write_Output(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

// ", backup NAME" for a backup made, and a note when a compressed body is now stored plain.
[[nodiscard]] std::string Tool_Save_Note(const std::string& Backup_Name, bool Was_Compressed);

// ", checkpoint list updated" when an edit rewrote the checkpoint list, ", checkpoint list could not be
// updated" when it was refused, else nothing (a list that did not follow the blocks before is left
// alone, and check reports it).
[[nodiscard]] std::string Tool_Checkpoint_Note(const TTMF_Checkpoint_Outcome& Outcome);
