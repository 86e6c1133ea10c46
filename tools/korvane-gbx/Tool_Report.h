#pragma once

#include <cstdint>
#include <string>

// The one channel of korvane-gbx's output: results on standard output, every failure as one line on
// standard error naming its file, and the exit codes they come to.

namespace Tool_Exit
{
inline constexpr int Ok = 0;
inline constexpr int Failure = 1; // a file could not be read, written, or its content is wrong
inline constexpr int Usage = 2;   // the command line itself is wrong
}

// Results, buffered; standard output is flushed when the program ends.
void Tool_Print(const std::string& Text);

// One failure line, "FILE: MESSAGE"; returns Tool_Exit::Failure.
int Tool_Fail(const std::string& File, const std::string& Message);

// The file a command works on now: the program's top-level guard names it when anything is thrown.
void Tool_Working_On(const std::string& File);
[[nodiscard]] const std::string& Tool_Current_File();

// A text of the file's bytes as a JSON string: each byte above 127 stands for its Latin-1 character,
// and every byte that JSON may not carry as it is, or that is not ASCII, is written \uXXXX.
[[nodiscard]] std::string Tool_Json_String(const std::string& Bytes);
void Tool_Append_Json_String(std::string& Out, const std::string& Bytes);
