#include "gbx/Gbx_File_Read.h"
#include "gbx/Gbx_IO.h"

#include "Gbx_File_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A file that cannot be read says why in the system's words, and a load carries the reason.
TEST_F(Gbx_File, A_Refused_Read_Says_Why)
{
  ASSERT_EQ(::mkfifo(Path("Fifo").c_str(), 0600), 0);
  const struct
  {
    std::string Name;
    TGbx_File_Read_Status Status;
    std::string Reason;
  } Cases[] = {{Path("Missing.Challenge.Gbx"), TGbx_File_Read_Status::No_Such_File, std::strerror(ENOENT)},
               {Path("Missing/Map.Challenge.Gbx"), TGbx_File_Read_Status::No_Such_File, std::strerror(ENOENT)},
               {Folder.string(), TGbx_File_Read_Status::Not_A_File, std::strerror(EISDIR)},
               {Path("Fifo"), TGbx_File_Read_Status::Not_A_File, "Not a regular file"}};
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.Name);
    const TGbx_File_Read Read = Gbx_Read_File(Case.Name);
    EXPECT_EQ(Read.Status, Case.Status);
    EXPECT_EQ(Gbx_File_Read_Reason(Read), Case.Reason);
    const TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Case.Name, 0x5A);
    EXPECT_EQ(Loaded.Code, 1001u);
    EXPECT_EQ(Loaded.Read_Reason, Case.Reason);
  }
  Write_File_Bytes(Path("Map.Gbx"), Worked_Example);
  EXPECT_EQ(Gbx_Load_File_Any_Body(Path("Map.Gbx"), 0x5A).Read_Reason, "");
}

// A pipe is read to its end, in as many pieces as it comes, and loads as the same file would.
TEST_F(Gbx_File, A_Descriptor_Is_Read_To_Its_End)
{
  const Bytes Large = Join({Worked_Example, Counting_Bytes(300000, 7)});
  for (const Bytes& Sent : {Bytes{}, Worked_Example, Large})
  {
    SCOPED_TRACE(Sent.size());
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    // The writer feeds the pipe in small pieces while it is read, more than a pipe holds at once.
    std::thread Writer([&Sent, Out = Pipe[1]] {
      for (std::size_t At = 0; At < Sent.size(); At += 1000)
        if (::write(Out, Sent.data() + At, std::min<std::size_t>(1000, Sent.size() - At)) < 0)
          break;
      ::close(Out);
    });
    TGbx_File_Read Read = Gbx_Read_Descriptor(Pipe[0], "standard input");
    Writer.join();
    ::close(Pipe[0]);
    ASSERT_EQ(Read.Status, TGbx_File_Read_Status::Ok);
    EXPECT_TRUE(Read.Bytes.Stored_Bytes() == Sent);
    if (Sent.empty())
      continue;
    TFlexible_Byte_Array Image;
    const TGbx_Loaded_File Loaded = Gbx_Load_Read_Any_Body(std::move(Read), 0x5A);
    Write_File_Bytes(Path("Same.Gbx"), Sent);
    EXPECT_EQ(Loaded.Code, Gbx_Load_File(Path("Same.Gbx"), Image, 0x5A));
    EXPECT_TRUE(Loaded.Image == Image);
  }
  // A descriptor that cannot be read is a system failure that names it.
  const TGbx_File_Read Closed = Gbx_Read_Descriptor(-1, "standard input");
  EXPECT_EQ(Closed.Status, TGbx_File_Read_Status::System_Error);
  EXPECT_EQ(Closed.Error_Number, EBADF);
  EXPECT_NE(Closed.Message.find("\"standard input\""), std::string::npos) << Closed.Message;
}
}
