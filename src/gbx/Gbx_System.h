#pragma once

#include <stdexcept>
#include <string>

// What the core asks of the operating system, said once: its failures as one exception, and an open
// file descriptor that its owner closes.

// A failure of the operating system in file input and output: the system's error number and
// its message. Nothing else in the core throws.
class EIn_Out_Error : public std::runtime_error
{
public:
  EIn_Out_Error(int Error_Number, const std::string& Message);
  [[nodiscard]] int Error_Number() const { return System_Error_Number; }

private:
  int System_Error_Number;
};

// What + " \"" + File_Name + "\": " + the system's words for Error_Number + " (error N)": the message
// of every system failure.
[[nodiscard]] std::string Gbx_System_Message(int Error_Number, const std::string& What, const std::string& File_Name);

// Throws EIn_Out_Error with that message.
[[noreturn]] void Gbx_Raise(int Error_Number, const std::string& What, const std::string& File_Name);

// An open file descriptor, closed when it goes out of scope. Close() reports a failure of the
// final close, which for a written file can be the first sign that its bytes did not arrive.
class TGbx_File_Descriptor
{
public:
  explicit TGbx_File_Descriptor(int Descriptor) : Descriptor(Descriptor) {}
  TGbx_File_Descriptor(const TGbx_File_Descriptor&) = delete;
  TGbx_File_Descriptor& operator=(const TGbx_File_Descriptor&) = delete;
  ~TGbx_File_Descriptor();

  [[nodiscard]] int Get() const { return Descriptor; }

  // Returns 0, or the errno of a failed close; the descriptor is released either way.
  int Close();

private:
  int Descriptor;
};
