#pragma once

#include <QStringList>

#include <cstdint>

// The commands of korvane-gbx, one unit each. Each takes its own arguments, the first being the name
// it is called by ("korvane-gbx rotate"), prints its results and failures through Tool_Report, and
// returns the process's exit code (Tool_Exit). Xor_Key scrambles the images in memory, as in the editor.

using TTool_Command = int (*)(const QStringList& Arguments, std::uint8_t Xor_Key);

[[nodiscard]] int Tool_Info(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Blocks(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Expand(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Rotate(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Move(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Duplicate(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Delete(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Set_Block(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Set_Info(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Names(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Thumbnail(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Preview(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Check(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Diff(const QStringList& Arguments, std::uint8_t Xor_Key);
