#pragma once

#include <QStringList>

#include <cstdint>

// The commands of korvane-gbx. Each takes its own arguments, the first being the name it is
// called by ("korvane-gbx rotate"), prints its results on standard output and every failure as
// one line on standard error naming the file, and returns the process's exit code.

namespace Tool_Exit
{
inline constexpr int Ok = 0;
inline constexpr int Failure = 1; // a file could not be read, written, or its content is wrong
inline constexpr int Usage = 2;   // the command line itself is wrong
}

[[nodiscard]] int Tool_Info(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Blocks(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Expand(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Rotate(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Set_Block(const QStringList& Arguments, std::uint8_t Xor_Key);
[[nodiscard]] int Tool_Names(const QStringList& Arguments, std::uint8_t Xor_Key);
