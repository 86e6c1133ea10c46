#pragma once

#include <cstdint>
#include <string>

// The numbered backup copies made before a challenge file is overwritten: the file's full name +
// ".bak" + a number from 1 to 9, in the same folder.

inline constexpr std::uint32_t Gbx_Backup_Count = 9;

[[nodiscard]] std::string Gbx_Backup_Name(const std::string& File_Name, std::uint32_t Number);

// The editor's numbering, one counter for the whole run: the number after Counter, running 1 to 9
// and then 1 again (0 before the first backup).
[[nodiscard]] std::uint32_t Gbx_Next_Backup_Number(std::uint32_t Counter);

// korvane-gbx's numbering, which never replaces an older copy: the first of the nine names that
// nothing stands under yet (not even a dangling symbolic link); empty when all nine are taken.
[[nodiscard]] std::string Gbx_Free_Backup_Name(const std::string& File_Name);

// The backup made last: of the nine names, the regular file (a symbolic link followed) modified
// latest, the higher number winning a tie. The editor's numbers wrap round from 9 to 1 and
// korvane-gbx's fill gaps, so neither the number nor the order tells it. Empty when there is none.
[[nodiscard]] std::string Gbx_Last_Backup_Name(const std::string& File_Name);
