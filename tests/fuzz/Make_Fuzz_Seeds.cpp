#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Header_Fixture.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Writes the fuzz targets' seeds, made by the fixture builders, into the folder given: one folder
// per target (challenge/, header/), emptied first. The build runs it, so seeds follow the builders.
//
//   make_fuzz_seeds FOLDER
namespace
{
using TSeed = std::pair<const char*, std::vector<std::uint8_t>>;

void Write_Seeds(const std::filesystem::path& Folder, const std::vector<TSeed>& Seeds)
{
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  for (const auto& [Name, Bytes] : Seeds)
  {
    std::ofstream File(Folder / Name, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (!File)
      throw std::runtime_error("cannot write " + (Folder / Name).string());
  }
}

TChallenge_Fixture Mixed_Blocks()
{
  TFixture_Skin Skin;
  Skin.First_Group = {"Skins\\Pack.zip", "http://x/Pack.zip"};
  return TChallenge_Fixture()
    .Add_Block("StadiumRoadMain", {0, 1, 2, 3, 4, 5, 6, 7})
    .With_Skin(Skin)
    .Add_Block("StadiumRoadMain", {1, 2, 1, 4, 0, 0, 0, 0})
    .With_Author()
    .Add_Block(TFixture_String::Empty_Entry())
    .Add_Block("StadiumCircuitBase")
    .With_Skin()
    .Add_Block(TFixture_String::Back_Reference(300), {7})
    .Add_Block("StadiumCircuitBase");
}

TChallenge_Fixture With_Game_Header()
{
  return TChallenge_Fixture().User_Data(THeader_Fixture::Game_Like().User_Data()).Add_Block("StadiumRoadMain");
}

std::vector<TSeed> Challenge_Seeds()
{
  const std::vector<std::uint8_t> Two_Runs_Body{0x01, 0x00, 0x01, 0x02, 0x03, 0x02, 0x04, 0x05,
                                                0x06, 0x07, 0x08, 0x11, 0x00, 0x00};
  return {
    {"empty_body.Challenge.Gbx", Literal_Run_File_Bytes({})},
    {"two_runs.Challenge.Gbx", Join({Gbx_Header_Bytes(9, static_cast<std::uint32_t>(Two_Runs_Body.size())),
                                     Two_Runs_Body})},
    {"no_blocks.Challenge.Gbx",
     TChallenge_Fixture().User_Data_Size(0).Leading_Strings({}).End_Chunk(false).Plain_File()},
    {"environment_reference.Challenge.Gbx",
     TChallenge_Fixture()
       .Leading_Strings({"Alpine", TFixture_String::Empty_Entry()})
       .Environment(TFixture_String::Back_Reference(1))
       .Add_Block("A")
       .With_Author("nAdEo")
       .Add_Block("B")
       .Block_Count(3)
       .Plain_File()},
    {"mixed_blocks.Challenge.Gbx", Mixed_Blocks().Plain_File()},
    {"mixed_blocks_expanded", Mixed_Blocks().Plain_Expanded()},
    {"game_header.Challenge.Gbx", With_Game_Header().Plain_File()},
  };
}

std::vector<TSeed> Header_Seeds()
{
  THeader_Fixture_Xml Coded;
  Coded.Name = "$o$fffEHEMC $000- $f00Akantor's $l[http://x]Map$l $$5 $Foo$EFX$i$s$w$n$m$t$g$z$h[a]b$h$";
  Coded.Type = "Stunts";
  THeader_Fixture_Xml Latin;
  Latin.Name = "Caf\xE9";
  Latin.Gold = "-1";
  return {
    {"game_like", THeader_Fixture::Game_Like().Plain_File()},
    {"codes_and_stunts", THeader_Fixture::Game_Like(Coded, Fixture_Jpeg_Bytes(), "$f00Red $zcomment").Plain_File()},
    {"latin1", THeader_Fixture::Game_Like(Latin, Fixture_Jpeg_Bytes(), "Tr\xE8s").Plain_File()},
    {"no_thumbnail", THeader_Fixture::Game_Like().Without(0x03043007).Plain_File()},
    {"whole_challenge", With_Game_Header().Plain_Expanded()},
  };
}
}

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count != 2)
  {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  try
  {
    const std::filesystem::path Folder(Arguments[1]);
    Write_Seeds(Folder / "challenge", Challenge_Seeds());
    Write_Seeds(Folder / "header", Header_Seeds());
  }
  catch (const std::exception& Error)
  {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", Error.what());
    return 1;
  }
  return 0;
}
