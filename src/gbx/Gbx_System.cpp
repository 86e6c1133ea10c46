/*
 * Turns system error numbers into one exception with a uniform message, and closes a descriptor at
 * most once, by Close() or the destructor.
 */
#include "gbx/Gbx_System.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

EIn_Out_Error::EIn_Out_Error(int Error_Number, const std::string& Message)
    : std::runtime_error(Message), System_Error_Number(Error_Number)
{
}

std::string Gbx_System_Message(int Error_Number, const std::string& What, const std::string& File_Name)
{
  return What + " \"" + File_Name + "\": " + std::strerror(Error_Number) + " (error " + std::to_string(Error_Number) +
         ")";
}

void Gbx_Raise(int Error_Number, const std::string& What, const std::string& File_Name)
{
  throw EIn_Out_Error(Error_Number, Gbx_System_Message(Error_Number, What, File_Name));
}

TGbx_File_Descriptor::~TGbx_File_Descriptor()
{
  if (Descriptor >= 0)
    ::close(Descriptor);
}

int TGbx_File_Descriptor::Close()
{
  if (Descriptor < 0)
    return 0;
  // The member is -1 before close runs, so a second Close() or the destructor cannot close a
  // number the system has reused.
  const int Result = ::close(std::exchange(Descriptor, -1));
  return Result == 0 || errno == EINTR ? 0 : errno;
}
