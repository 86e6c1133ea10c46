/*
 * Saves and copies map files in a real folder and checks what becomes of the file replaced, which
 * targets are refused and which leftover temporary files are cleared away. Results are judged by
 * bytes, mode, owner and the list of names in the folder, so a stray temporary file fails a test
 * as wrong content does. Two suites run from case tables, one of nodes that a save must refuse and
 * one of targets whose save is killed. Forked children supply ended and running process ids, a
 * save without superuser rights and one cut off by SIGKILL.
 */
#include "gbx/Gbx_Beside_Files.h"
#include "gbx/Gbx_File_Replace.h"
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
TEST_F(Gbx_File, Saving_Keeps_The_Owner_And_Permissions_Of_The_File_It_Replaces)
{
  const std::string Target = Path("Map.Challenge.Gbx");
  Write_File_Bytes(Target, Bytes(5, 0));
  ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
  struct stat Status {};
  ASSERT_EQ(::stat(Target.c_str(), &Status), 0);
  // The superuser saving someone's map leaves it theirs.
  const uid_t Owner = ::geteuid() == 0 ? 65534 : Status.st_uid;
  // Passing -1 as the group leaves the group alone. An ordinary user here gives the file to its
  // present owner, which changes nothing, so the test runs under either kind of user.
  ASSERT_EQ(::chown(Target.c_str(), Owner, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(Gbx_Save_File(Target, Expanded(Worked_Example, 0), 0, 0), 0u);
  ASSERT_EQ(::stat(Target.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0640u);
  EXPECT_EQ(Status.st_uid, Owner);

  // The umask can be read only by setting another, so it is set to 0 and put back at once. A new
  // file should get 0666 less these bits: a umask of 022 gives 0644.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  ASSERT_EQ(Gbx_Save_File(Path("New.Challenge.Gbx"), Expanded(Worked_Example, 0), 0, 0), 0u);
  ASSERT_EQ(::stat(Path("New.Challenge.Gbx").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0666u & ~Mask);
}

TEST_F(Gbx_File, Saving_Through_A_Link_Replaces_The_File_It_Names)
{
  const std::string Real = Path("Real.Challenge.Gbx");
  Write_File_Bytes(Real, Bytes(5, 0));
  fs::create_symlink(Real, Path("Link.Challenge.Gbx"));
  ASSERT_EQ(Gbx_Save_File(Path("Link.Challenge.Gbx"), Expanded(Worked_Example, 0), 0, 0), 0u);
  // Renaming a new file onto the link's own path would put a regular file there and leave Real
  // with its five zero bytes, so both the link and the content behind it are checked.
  EXPECT_TRUE(fs::is_symlink(Path("Link.Challenge.Gbx")));
  EXPECT_EQ(Read_File_Bytes(Real), Worked_Example);
}

// Whether saving over Target throws our input/output error. The superuser may write any file, so
// then the save runs in a child that gives its rights up for those of the unprivileged "nobody",
// in a folder that everyone may write.
bool Save_Throws_In_Out_Error_As_Ordinary_User(const std::string& Folder, const std::string& Target,
                                               const TFlexible_Byte_Array& Image)
{
  if (::geteuid() != 0)
  {
    try
    {
      (void)Gbx_Save_File(Target, Image, 0, 0);
    }
    catch (const EIn_Out_Error&)
    {
      return true;
    }
    return false;
  }
  // The child must be able to create files here, or the folder's permissions rather than the
  // target's would make the save fail.
  if (::chmod(Folder.c_str(), 0777) != 0)
    return false;
  const pid_t Child = ::fork();
  if (Child == 0)
  {
    constexpr uid_t Nobody = 65534;
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit status 3 marks a failure to drop rights, 1 a save that returned and 0 the error hoped
    // for.
    if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
      ::_exit(3);
    try
    {
      (void)Gbx_Save_File(Target, Image, 0, 0);
    }
    catch (const EIn_Out_Error&)
    {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int Status = 0;
  return Child > 0 && ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// Putting a new file in another's place by rename needs write permission on the folder and none on
// the file, so a save has to look at the target's own permissions to respect mode 0444.
TEST_F(Gbx_File, A_Read_Only_Target_Is_Not_Replaced)
{
  const std::string Target = Path("Map.Challenge.Gbx");
  Write_File_Bytes(Target, Bytes(5, 0));
  ASSERT_EQ(::chmod(Target.c_str(), 0444), 0);
  EXPECT_TRUE(Save_Throws_In_Out_Error_As_Ordinary_User(Folder.string(), Target, Expanded(Worked_Example, 0)));
  EXPECT_EQ(Read_File_Bytes(Target), Bytes(5, 0));
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx"}));
}

TEST_F(Gbx_File, File_Exists_And_Copy_File)
{
  const std::string Map = Path("Map.Challenge.Gbx");
  Write_File_Bytes(Map, Worked_Example);
  // Mode 0604 is unlikely to come from a umask, so finding it on the backup below shows that the
  // copy took the mode from its source.
  ASSERT_EQ(::chmod(Map.c_str(), 0604), 0);
  EXPECT_TRUE(Gbx_File_Exists(Map));
  EXPECT_FALSE(Gbx_File_Exists(Folder.string()));
  EXPECT_FALSE(Gbx_File_Exists(Path("Missing")));

  const std::string Backup = Map + ".bak1";
  // The old backup is 3000 bytes long so that a copy written over it without cutting it short
  // would leave a tail of 0xAB bytes.
  Write_File_Bytes(Backup, Bytes(3000, 0xAB));
  EXPECT_TRUE(Gbx_Copy_File(Map, Backup));
  EXPECT_EQ(Read_File_Bytes(Backup), Worked_Example);
  struct stat Status {};
  ASSERT_EQ(::stat(Backup.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0604u);

  EXPECT_FALSE(Gbx_Copy_File(Path("Missing"), Backup));
  EXPECT_FALSE(Gbx_Copy_File(Map, Path("Missing/Copy")));
  EXPECT_EQ(Read_File_Bytes(Backup), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx", "Map.Challenge.Gbx.bak1"}));
}

// Each case makes, in the folder, a node that a save must not replace (and a regular source file
// for the copy); the save writes to Written_Name, which is the ".bad" file when packing fails.
struct TNode_Case
{
  std::string Name;
  std::string Written_Name;
  // Chooses an image without a map header, so that packing fails and the save turns to the ".bad"
  // name.
  bool Failed_Pack;
  // Returns why the node cannot be made here, or nothing when it was made.
  std::string (*Make)(const fs::path& Folder);
  std::string Kind;
  int Error_Number;
  // Name within the folder that the link leads to, or empty when the written name is no link; when
  // set, the message must name both ends.
  std::string Link_To;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in reports in place
// of the raw bytes of the struct.
void PrintTo(const TNode_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

std::string System_Failure(const std::string& What)
{
  return What + " failed: " + std::strerror(errno);
}

std::string Make_Fifo(const fs::path& Folder)
{
  return ::mkfifo((Folder / "Map.Challenge.Gbx").c_str(), 0644) == 0 ? "" : System_Failure("mkfifo");
}

std::string Make_Link_To_Fifo(const fs::path& Folder)
{
  if (::mkfifo((Folder / "Pipe").c_str(), 0644) != 0)
    return System_Failure("mkfifo");
  // The link text is relative and so resolves from the folder the link stands in, not from the
  // working directory.
  return ::symlink("Pipe", (Folder / "Map.Challenge.Gbx").c_str()) == 0 ? "" : System_Failure("symlink");
}

std::string Make_Device(const fs::path& Folder, mode_t Kind, dev_t Device)
{
  if (::mknod((Folder / "Map.Challenge.Gbx").c_str(), Kind | 0644, Device) == 0)
    return "";
  return System_Failure("mknod") + (::geteuid() == 0 ? "" : " (device nodes need the superuser)");
}

std::string Make_Null_Device(const fs::path& Folder)
{
  return Make_Device(Folder, S_IFCHR, makedev(1, 3));
}

std::string Make_Block_Device(const fs::path& Folder)
{
  return Make_Device(Folder, S_IFBLK, makedev(7, 200));
}

std::string Make_Socket(const fs::path& Folder)
{
  const std::string Name = (Folder / "Map.Challenge.Gbx").string();
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // The terminating zero must fit as well, hence >=: with a sun_path of 108 bytes a name of 107
  // characters fits and one of 108 does not.
  if (Name.size() >= sizeof Address.sun_path)
    return "the folder's name is too long for a socket";
  std::memcpy(Address.sun_path, Name.c_str(), Name.size() + 1);
  const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Socket < 0)
    return System_Failure("socket");
  const bool Bound = ::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
  // Made before the close below, which could overwrite errno.
  const std::string Reason = Bound ? "" : System_Failure("bind");
  ::close(Socket);
  return Reason;
}

std::string Make_Directory(const fs::path& Folder)
{
  return ::mkdir((Folder / "Map.Challenge.Gbx").c_str(), 0755) == 0 ? "" : System_Failure("mkdir");
}

std::string Make_Directory_At_Bad(const fs::path& Folder)
{
  Write_File_Bytes((Folder / "Map.Challenge.Gbx").string(), Worked_Example);
  return ::mkdir((Folder / "Map.Challenge.Gbx.bad").c_str(), 0755) == 0 ? "" : System_Failure("mkdir");
}

class Gbx_Save_Refusals : public Gbx_File, public ::testing::WithParamInterface<TNode_Case>
{
};

TEST_P(Gbx_Save_Refusals, Anything_But_A_Regular_File_Is_Left_Alone_And_Nothing_Is_Written)
{
  const TNode_Case& Case = GetParam();
  Write_File_Bytes(Path("Source.Challenge.Gbx"), Worked_Example);
  if (const std::string Reason = Case.Make(Folder); !Reason.empty())
    GTEST_SKIP() << "cannot make the node: " << Reason;
  const std::string Written = Path(Case.Written_Name);
  const std::vector<std::string> Names = Names_In_Folder();
  struct stat Node {};
  struct stat Followed {};
  // lstat describes the name itself and stat what it leads to; the two differ for a link, and
  // neither the link nor the FIFO behind it may change.
  ASSERT_EQ(::lstat(Written.c_str(), &Node), 0);
  ASSERT_EQ(::stat(Written.c_str(), &Followed), 0);
  // Any byte written into the FIFO would reach this reader; it must find the FIFO never written.
  const int Reader = S_ISFIFO(Followed.st_mode) ? ::open(Written.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

  const std::uint8_t Key = 0x3A;
  const TFlexible_Byte_Array Image =
      Case.Failed_Pack ? Stored_Image(Text_Bytes("not a map"), Key) : Expanded(Worked_Example, Key);
  std::string Named = "\"" + Written + "\"";
  // The message gives the link's end as a resolved path, so the expected text starts from the
  // canonical folder, which may differ from Folder if a parent is a link.
  if (!Case.Link_To.empty())
    Named += " (a link to \"" + (fs::canonical(Folder) / Case.Link_To).string() + "\")";
  try
  {
    (void)Gbx_Save_File(Path("Map.Challenge.Gbx"), Image, 0, Key);
    ADD_FAILURE() << "the save was not refused";
  }
  catch (const EIn_Out_Error& Error)
  {
    EXPECT_EQ(Error.Error_Number(), Case.Error_Number);
    EXPECT_EQ(std::string(Error.what()),
              "Cannot replace " + Named + ": it is not a regular file (" + Case.Kind + ")");
  }
  EXPECT_FALSE(Gbx_Copy_File(Path("Source.Challenge.Gbx"), Written));

  EXPECT_EQ(Names_In_Folder(), Names);
  struct stat Node_After {};
  struct stat Followed_After {};
  ASSERT_EQ(::lstat(Written.c_str(), &Node_After), 0);
  ASSERT_EQ(::stat(Written.c_str(), &Followed_After), 0);
  EXPECT_EQ(Node_After.st_mode, Node.st_mode);
  EXPECT_EQ(Node_After.st_ino, Node.st_ino);
  EXPECT_EQ(Followed_After.st_mode, Followed.st_mode);
  EXPECT_EQ(Followed_After.st_ino, Followed.st_ino);
  EXPECT_EQ(Followed_After.st_rdev, Followed.st_rdev);
  if (Reader >= 0)
  {
    std::uint8_t Byte = 0;
    // With no writer and no data, read returns 0 for end of file. A byte that had been written
    // would give 1, and a writer still holding the FIFO open would give -1.
    EXPECT_EQ(::read(Reader, &Byte, 1), 0);
    ::close(Reader);
  }
  if (Case.Failed_Pack)
  {
    EXPECT_EQ(Read_File_Bytes(Path("Map.Challenge.Gbx")), Worked_Example);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, Gbx_Save_Refusals,
    ::testing::Values(
        TNode_Case{"Fifo", "Map.Challenge.Gbx", false, Make_Fifo, "a FIFO", EINVAL, ""},
        TNode_Case{"Link_To_Fifo", "Map.Challenge.Gbx", false, Make_Link_To_Fifo, "a FIFO", EINVAL, "Pipe"},
        TNode_Case{"Null_Device", "Map.Challenge.Gbx", false, Make_Null_Device, "a character device", EINVAL, ""},
        TNode_Case{"Block_Device", "Map.Challenge.Gbx", false, Make_Block_Device, "a block device", EINVAL, ""},
        TNode_Case{"Socket", "Map.Challenge.Gbx", false, Make_Socket, "a socket", EINVAL, ""},
        TNode_Case{"Directory", "Map.Challenge.Gbx", false, Make_Directory, "a directory", EISDIR, ""},
        TNode_Case{"Directory_At_Bad", "Map.Challenge.Gbx.bad", true, Make_Directory_At_Bad, "a directory", EISDIR,
                   ""}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(Gbx_File, Copying_Through_A_Link_Replaces_The_File_It_Names)
{
  const std::string Real = Path("Real.Challenge.Gbx.bak1");
  Write_File_Bytes(Real, Bytes(5, 0));
  Write_File_Bytes(Path("Map.Challenge.Gbx"), Worked_Example);
  fs::create_symlink(Real, Path("Link.Challenge.Gbx.bak1"));
  EXPECT_TRUE(Gbx_Copy_File(Path("Map.Challenge.Gbx"), Path("Link.Challenge.Gbx.bak1")));
  EXPECT_TRUE(fs::is_symlink(Path("Link.Challenge.Gbx.bak1")));
  EXPECT_EQ(Read_File_Bytes(Real), Worked_Example);
}

// The id of a process that ran and has ended: a child that exits at once, reaped.
pid_t Ended_Process_Id()
{
  const pid_t Child = ::fork();
  if (Child == 0)
    ::_exit(0);
  int Status = 0;
  // Until it is reaped the ended child is a zombie, whose id still counts as a process for kill.
  if (Child > 0)
    ::waitpid(Child, &Status, 0);
  return Child;
}

// A child that sleeps until it is killed when this goes out of scope: a running process that is
// not this one.
class TSleeping_Child
{
public:
  TSleeping_Child() : Id(::fork())
  {
    // The child never leaves the constructor, so it runs none of the test. The loop is there
    // because pause returns after a handled signal.
    if (Id == 0)
      for (;;)
        ::pause();
  }
  TSleeping_Child(const TSleeping_Child&) = delete;
  TSleeping_Child& operator=(const TSleeping_Child&) = delete;
  ~TSleeping_Child()
  {
    // A failed fork left -1 here, and kill with -1 would signal every process this one may signal.
    if (Id <= 0)
      return;
    ::kill(Id, SIGKILL);
    int Status = 0;
    ::waitpid(Id, &Status, 0);
  }

  const pid_t Id;
};

TEST_F(Gbx_File, A_Save_Removes_Only_Temporaries_Of_Its_Target_Whose_Process_Has_Ended)
{
  const pid_t Ended = Ended_Process_Id();
  ASSERT_GT(Ended, 0);
  const TSleeping_Child Sleeper;
  ASSERT_GT(Sleeper.Id, 0);
  const std::string Dead = std::to_string(Ended);
  // A temporary name is this prefix, which ends in the machine's tag and a dot, then the process
  // id, a dot and eight lower-case hex digits.
  const std::string Ours = Gbx_Temporary_Prefix("Map.Challenge.Gbx");
  const std::vector<std::string> Stale = {Ours + Dead + ".0123abcd", Ours + Dead + ".fedcba98",
                                          Gbx_Short_Temporary_Prefix("Map.Challenge.Gbx") + Dead + ".0123abcd"};
  // Names here fall short of a removable one: an id that still runs, another target, a suffix of
  // seven or nine digits or with a character outside 0-9 and a-f, text after it, or an id that is
  // absent, zero, signed, padded with 0 or too large for a process. The last two are the target,
  // which the save replaces, and the file a link below points to.
  const std::vector<std::string> Kept_Files = {
      Ours + std::to_string(::getpid()) + ".0123abcd",
      Ours + std::to_string(Sleeper.Id) + ".89abcdef",
      Gbx_Temporary_Prefix("Other.Challenge.Gbx") + Dead + ".0123abcd",
      Gbx_Temporary_Prefix("Map.Challenge.Gbx.bad") + Dead + ".0123abcd",
      Gbx_Short_Temporary_Prefix("Other.Challenge.Gbx") + Dead + ".0123abcd",
      ".korvane-save.0123456789abcdef." + Dead + ".0123abcd",
      Ours + Dead + ".0123abc",
      Ours + Dead + ".0123abcde",
      Ours + Dead + ".0123ABCD",
      Ours + Dead + ".0123abcg",
      Ours + Dead + ".0123abcd.tmp",
      Ours + Dead + ".0123abcd~",
      Ours + Dead + "x.0123abcd",
      Ours + "0" + Dead + ".0123abcd",
      Ours + "+" + Dead + ".0123abcd",
      Ours + "-" + Dead + ".0123abcd",
      Ours + "0.0123abcd",
      Ours + "99999999999.0123abcd",
      Ours + ".0123abcd",
      Ours + Dead,
      Ours + Dead + ".",
      Ours.substr(1) + Dead + ".0123abcd",
      ".Map.Challenge.Gbx.korvane_save." + Gbx_Machine_Tag() + "." + Dead + ".0123abcd",
      "Map.Challenge.Gbx.tmp123456789",
      "Map.Challenge.Gbx",
      "Linked.txt"};
  for (const std::string& Name : Stale)
    Write_File_Bytes(Path(Name), Bytes(7, 0xEE));
  for (const std::string& Name : Kept_Files)
    Write_File_Bytes(Path(Name), Bytes(7, 0xEE));
  // The names of this link and of the directory below fit the pattern in full, so they are kept
  // for what they are, not regular files. Linked.txt, behind the link, must survive too.
  const std::string Link = Ours + Dead + ".aaaaaaaa";
  fs::create_symlink(Path("Linked.txt"), Path(Link));
  const std::string Directory = Ours + Dead + ".bbbbbbbb";
  fs::create_directory(Path(Directory));
  Write_File_Bytes(Path(Directory + "/Inside"), Bytes(1, 0));
  std::vector<std::string> Kept = Kept_Files;
  Kept.push_back(Link);
  Kept.push_back(Directory);
  // The lists are compared element by element, so the expected names have to be in order.
  std::sort(Kept.begin(), Kept.end());

  ASSERT_EQ(Gbx_Save_File(Path("Map.Challenge.Gbx"), Expanded(Worked_Example, 0), 0, 0), 0u);
  EXPECT_EQ(Names_In_Folder(), Kept);
  EXPECT_EQ(Read_File_Bytes(Path("Linked.txt")), Bytes(7, 0xEE));
  EXPECT_EQ(Read_File_Bytes(Path(Directory + "/Inside")), Bytes(1, 0));

  // A copy cleans up after its own target in the same way.
  const std::string Backup_Stale = Gbx_Temporary_Prefix("Map.Challenge.Gbx.bak1") + Dead + ".0123abcd";
  Write_File_Bytes(Path(Backup_Stale), Bytes(7, 0xEE));
  ASSERT_TRUE(Gbx_Copy_File(Path("Map.Challenge.Gbx"), Path("Map.Challenge.Gbx.bak1")));
  Kept.push_back("Map.Challenge.Gbx.bak1");
  std::sort(Kept.begin(), Kept.end());
  EXPECT_EQ(Names_In_Folder(), Kept);
}

TEST_F(Gbx_File, A_Stale_Temporary_Of_Another_User_Is_Left_Alone)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the superuser can make a file that another user owns";
  const std::string Dead = std::to_string(Ended_Process_Id());
  const std::string Theirs = Gbx_Temporary_Prefix("Map.Challenge.Gbx") + Dead + ".0123abcd";
  // Apart from its last eight digits this name equals the other, so the owner alone can decide
  // between them.
  const std::string Mine = Gbx_Temporary_Prefix("Map.Challenge.Gbx") + Dead + ".76543210";
  Write_File_Bytes(Path(Theirs), Bytes(7, 0xEE));
  Write_File_Bytes(Path(Mine), Bytes(7, 0xEE));
  ASSERT_EQ(::chown(Path(Theirs).c_str(), 65534, 65534), 0);
  ASSERT_EQ(Gbx_Save_File(Path("Map.Challenge.Gbx"), Expanded(Worked_Example, 0), 0, 0), 0u);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{Theirs, "Map.Challenge.Gbx"}));
}

// A process id tells a live save from a dead one only on the machine and in the PID namespace that
// made it: a temporary file another host left in a shared folder, or a container's, or one of the
// older form without a machine's tag, is kept even when its id names no process here, or one that
// runs here. The save still removes its own machine's dead ones beside them.
TEST_F(Gbx_File, A_Temporary_File_Of_Another_Host_Or_Namespace_Is_Kept)
{
  const std::string Dead = std::to_string(Ended_Process_Id());
  const std::string Live = std::to_string(::getpid());
  const std::string Other_Tag = Gbx_Machine_Tag() == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
  // The last name is the short form built by hand: after the 14 characters of its fixed start,
  // substr takes the 16 that depend on the target, and the foreign tag follows them.
  const std::vector<std::string> Theirs = {
      ".Map.Challenge.Gbx.korvane-save." + Other_Tag + "." + Dead + ".0123abcd",
      ".Map.Challenge.Gbx.korvane-save." + Other_Tag + "." + Live + ".0123abcd",
      ".Map.Challenge.Gbx.korvane-save." + Dead + ".0123abcd",
      ".korvane-save." + Gbx_Short_Temporary_Prefix("Map.Challenge.Gbx").substr(14, 16) + "." + Other_Tag + "." + Dead +
        ".0123abcd"};
  for (const std::string& Name : Theirs)
    Write_File_Bytes(Path(Name), Bytes(7, 0xEE));
  // Without a removable file in the folder, a save that cleaned up nothing would also pass.
  const std::string Ours_Dead = Gbx_Temporary_Prefix("Map.Challenge.Gbx") + Dead + ".fedcba98";
  Write_File_Bytes(Path(Ours_Dead), Bytes(7, 0xEE));

  ASSERT_EQ(Gbx_Save_File(Path("Map.Challenge.Gbx"), Expanded(Worked_Example, 0), 0, 0), 0u);
  std::vector<std::string> Expected = Theirs;
  Expected.push_back("Map.Challenge.Gbx");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Names_In_Folder(), Expected);
  for (const std::string& Name : Theirs)
    EXPECT_EQ(Read_File_Bytes(Path(Name)), Bytes(7, 0xEE)) << Name;
}

// The tag is the same for every save of this process, 16 lower-case hex digits, and in every
// temporary name: the two forms differ in where the target's name stands, never in the tag.
TEST(Gbx_Temporary_Names, Carry_This_Machines_Tag)
{
  const std::string& Tag = Gbx_Machine_Tag();
  ASSERT_EQ(Tag.size(), 16u);
  EXPECT_TRUE(std::all_of(Tag.begin(), Tag.end(), [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); }));
  EXPECT_EQ(Gbx_Temporary_Prefix("M.Gbx"), ".M.Gbx.korvane-save." + Tag + ".");
  const std::string Short = Gbx_Short_Temporary_Prefix("M.Gbx");
  EXPECT_EQ(Short.substr(0, 14), ".korvane-save.");
  EXPECT_EQ(Short.substr(Short.size() - 18), "." + Tag + ".");
  // Were the short forms of two targets equal, a save of one could remove the other's temporary
  // files.
  EXPECT_NE(Short, Gbx_Short_Temporary_Prefix("N.Gbx"));
}

class Gbx_Long_Name : public Gbx_File, public ::testing::WithParamInterface<std::size_t>
{
};

// The long form of a temporary name adds more than 40 characters to the target's, which at 250
// takes it past the 255 bytes common file systems allow; the save and the copy must use the short
// form.
TEST_P(Gbx_Long_Name, A_Name_Near_The_Longest_A_Folder_Allows_Is_Saved_And_Copied)
{
  // Fourteen is the length of ".Challenge.Gbx", so a parameter of 250 gives 236 letters and 250
  // bytes in all.
  const std::string Map = std::string(GetParam() - 14, 'M') + ".Challenge.Gbx";
  const std::string Copy = std::string(GetParam() - 14, 'C') + ".Challenge.Gbx";
  ASSERT_EQ(Gbx_Save_File(Path(Map), Expanded(Worked_Example, 0x44), 0, 0x44), 0u);
  EXPECT_EQ(Read_File_Bytes(Path(Map)), Worked_Example);
  EXPECT_TRUE(Gbx_Copy_File(Path(Map), Path(Copy)));
  EXPECT_EQ(Read_File_Bytes(Path(Copy)), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{Copy, Map}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, Gbx_Long_Name, ::testing::Values(std::size_t{250}, std::size_t{255}),
                         [](const auto& Info) { return std::to_string(Info.param) + "_Bytes"; });

struct TKilled_Case
{
  std::string Name;
  std::string Target_Name;
  // How the temporary file's name begins.
  std::string Temporary_Prefix;
};

void PrintTo(const TKilled_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class Gbx_Killed_Save : public Gbx_File, public ::testing::WithParamInterface<TKilled_Case>
{
};

// A child saves a 64 MiB map again and again and is killed as soon as a temporary file of its
// own shows, which is while a save is under way; should the kill fall between two saves, all is
// tried again.
TEST_P(Gbx_Killed_Save, The_Target_Stays_Whole_And_The_Next_Save_Removes_What_Was_Left)
{
  const TKilled_Case& Case = GetParam();
  const std::string Target = Path(Case.Target_Name);
  const std::uint8_t Key = 0x77;
  Write_File_Bytes(Target, Worked_Example);
  const Bytes Big = Literal_Run_File_Bytes(Counting_Bytes(64u << 20));
  const TFlexible_Byte_Array Big_Image = Expanded(Big, Key);

  std::string Leftover;
  std::string Child_Id;
  // Another round is needed when the kill falls after a temporary file has been put in place and
  // before the next exists, for then nothing is left over.
  for (int Attempt = 0; Attempt < 20 && Leftover.empty(); ++Attempt)
  {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
    {
      try
      {
        for (;;)
          (void)Gbx_Save_File(Target, Big_Image, 0, Key);
      }
      catch (...)
      {
      }
      ::_exit(2);
    }
    Child_Id = std::to_string(Child);
    const std::string Marker = ".korvane-save.";
    bool Seen = false;
    bool Ended = false;
    int Status = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Seen && !Ended && std::chrono::steady_clock::now() < Deadline)
    {
      // The id is matched with a dot on both sides, so that 123 is not found inside 1234.
      for (const std::string& Name : Names_In_Folder())
        Seen = Seen ||
               (Name.find(Marker) != std::string::npos && Name.find("." + Child_Id + ".") != std::string::npos);
      // Asked only while nothing was seen. A true Ended means the child is already reaped, and its
      // id must not be signalled afterwards.
      Ended = !Seen && ::waitpid(Child, &Status, WNOHANG) == Child;
      if (!Seen && !Ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!Ended)
    {
      ::kill(Child, SIGKILL);
      ::waitpid(Child, &Status, 0);
    }
    // Checked after the child is killed and reaped, since a failed assertion returns from the test
    // and would leave it saving on.
    ASSERT_TRUE(Seen) << (Ended ? "the saving child ended by itself" : "no temporary file of the saving child showed");
    for (const std::string& Name : Names_In_Folder())
      if (Name != Case.Target_Name)
      {
        EXPECT_TRUE(Leftover.empty()) << "more than one file left: " << Leftover << ", " << Name;
        Leftover = Name;
      }
  }
  ASSERT_FALSE(Leftover.empty()) << "every kill came between two saves";
  EXPECT_EQ(Leftover.substr(0, Case.Temporary_Prefix.size()), Case.Temporary_Prefix) << Leftover;
  const Bytes Now = Read_File_Bytes(Target);
  // Either whole version is right, as the child may have finished some saves before it was killed.
  EXPECT_TRUE(Now == Worked_Example || Now == Big) << "the target holds " << Now.size() << " bytes, a partial file";

  // The same name under a running process's id is a save under way, which the cleanup keeps.
  std::string Live_Twin = Leftover;
  const std::size_t Id_Place = Live_Twin.rfind("." + Child_Id + ".");
  ASSERT_NE(Id_Place, std::string::npos) << Leftover;
  Live_Twin.replace(Id_Place + 1, Child_Id.size(), std::to_string(::getpid()));
  Write_File_Bytes(Path(Live_Twin), Bytes(3, 1));

  // This save must tell the two twins apart by the process id alone: the killed child's file goes
  // and the running process's stays.
  ASSERT_EQ(Gbx_Save_File(Target, Expanded(Worked_Example, Key), 0, Key), 0u);
  std::vector<std::string> Expected = {Case.Target_Name, Live_Twin};
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Names_In_Folder(), Expected);
  EXPECT_EQ(Read_File_Bytes(Target), Worked_Example);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Gbx_Killed_Save,
    ::testing::Values(TKilled_Case{"Short_Name", "Map.Challenge.Gbx", ".Map.Challenge.Gbx.korvane-save."},
                      TKilled_Case{"Name_Of_250_Bytes", std::string(236, 'M') + ".Challenge.Gbx", ".korvane-save."}),
    [](const auto& Info) { return Info.param.Name; });
}
