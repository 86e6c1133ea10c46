#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one channel of korvane-gbx's output: results on standard output, every failure as one line on
// standard error naming its file, and the exit codes they come to.

namespace Tool_Exit
{
inline constexpr int Ok = 0;
inline constexpr int Failure = 1; // a file could not be read, written, or its content is wrong
inline constexpr int Usage = 2;   // the command line itself is wrong
}

// Results, buffered; standard output is flushed when the program ends (Tool_Finish).
void Tool_Print(const std::string& Text);

// "-" names standard input among the files a command reads, and standard output after -o.
[[nodiscard]] bool Tool_Is_Standard_Stream(const std::string& Path);

// A file's path as the results and the failure lines show it: readable, on one line, the bytes that
// are no UTF-8 escaped (Gbx_Readable_Name).
[[nodiscard]] std::string Tool_Shown_Path(const std::string& Path);

// One failure line, "FILE: MESSAGE", FILE shown by Tool_Shown_Path, or named "standard input" when
// it is "-"; returns Tool_Exit::Failure.
int Tool_Fail(const std::string& File, const std::string& Message);

// Flushes the results when the program ends and returns its exit code: Exit_Code, or, when any result
// could not be written, Tool_Exit::Failure (a usage error keeps its own) after one failure line naming
// standard output with the system's reason.
[[nodiscard]] int Tool_Finish(int Exit_Code);

// The file a command works on now: the program's top-level guard names it when anything is thrown.
void Tool_Working_On(const std::string& File);
[[nodiscard]] const std::string& Tool_Current_File();

// Appends a text of the file's bytes as a JSON string: each byte above 127 stands for its Latin-1
// character, and every byte that JSON may not carry as it is, or that is not ASCII, is written \uXXXX.
void Tool_Append_Json_String(std::string& Out, const std::string& Bytes);

// A UTF-8 text as a JSON string: its characters as they are, but for the quote, the backslash and
// the control characters, which are escaped.
void Tool_Append_Json_Utf8(std::string& Out, const std::string& Text);

// The version of the layout of every JSON that korvane-gbx writes, its "format" member: a caller that
// knows this version reads every key the manual page lists for it. A key is only ever added within a
// version; a key removed or changed in meaning makes the next version.
inline constexpr std::uint32_t Tool_Json_Format = 1;

// A JSON object written one member at a time: the one JSON writer of korvane-gbx. Keys are plain
// ASCII names of ours, written as they are.
class TTool_Json_Object
{
public:
  // An object of its own, each member on a line of its own indented by Indent + 2; Text() gives it.
  explicit TTool_Json_Object(int Indent = 0) : Out(&Members), Indent(Indent) {}
  // An object streamed into Out as its members come, all on one line, as the objects of a long
  // array are written; End() closes it.
  [[nodiscard]] static TTool_Json_Object Streamed_Into(std::string& Out);

  TTool_Json_Object(const TTool_Json_Object&) = delete;
  TTool_Json_Object& operator=(const TTool_Json_Object&) = delete;

  TTool_Json_Object& Number(std::string_view Key, std::uint64_t Value);
  // null when there is no value.
  TTool_Json_Object& Number(std::string_view Key, std::optional<std::uint32_t> Value);
  TTool_Json_Object& Boolean(std::string_view Key, bool Value);
  // A text of the file's bytes (Tool_Append_Json_String).
  TTool_Json_Object& Bytes(std::string_view Key, const std::string& Value);
  TTool_Json_Object& Utf8(std::string_view Key, const std::string& Value);
  // A value already written as JSON: an object, an array, null.
  TTool_Json_Object& Json(std::string_view Key, const std::string& Value);

  // The object of its own, "{" to "}", its members indented by Indent + 2.
  [[nodiscard]] std::string Text() const;
  // Closes a streamed object with its "}".
  void End();

private:
  TTool_Json_Object(std::string& Streamed_Out) : Out(&Streamed_Out), One_Line(true) {}
  std::string& Member(std::string_view Key);

  std::string Members;
  std::string* Out;
  bool One_Line = false;
  bool Has_Members = false;
  int Indent = 0;
};
