#include "Fuzz_Inputs.h"
#include "Fuzz_Promise.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"
#include "challenge/TMF_Map_Checks.h"
#include "image/Base_Structure.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Arbitrary bytes as an expanded challenge, and the three identity edits on it, each on its own copy:
// a longer name with characters the description escapes, medals from the author time, a new UID.
// Every edit must stay inside the image (the sanitizers watch that) and either change nothing or
// leave a map whose every place holds the new value, whose block list is the same list moved by the
// change in length, and whose length changed by what the edit says.
namespace
{
constexpr std::uint8_t Xor_Key = 0x3E;

void Check_Edit(const TFlexible_Byte_Array& Original, const TTMF_Identity_Request& Request)
{
  TFlexible_Byte_Array Image = Original;
  const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Image, Request, Xor_Key);
  if (!Outcome.Done())
  {
    Require(Image == Original, "a refused edit changes nothing");
    Require(Outcome.Refusal != TTMF_Identity_Refusal::Place_Not_Found || !Outcome.Reason.empty(),
            "a place not found is told why");
    return;
  }
  Require(std::int64_t{Image.Length()} - Original.Length() == Outcome.Length_Change, "the length change told");

  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  Require(Header.Description_Read, "the description reads again");
  if (Request.Name)
  {
    Require(Header.Name == *Request.Name, "the description holds the name");
    Require(Chunks.Header_Identity.Found && Chunks.Map.Found, "the name's chunks read again");
    for (const TTMF_Identity_Fields* Identity : {&Chunks.Header_Identity.Identity, &Chunks.Map.Identity})
      Require(Identity->Name == *Request.Name || Identity->Name == "\xEF\xBB\xBF" + *Request.Name,
              "every binary place holds the name");
  }
  if (Request.Uid)
  {
    Require(Header.Uid == *Request.Uid, "the description holds the UID");
    Require(Chunks.Header_Identity.Found && Chunks.Map.Found && Chunks.Password.Found, "the UID's chunks read again");
    Require(Chunks.Header_Identity.Identity.Uid.Text == *Request.Uid && Chunks.Map.Identity.Uid.Text == *Request.Uid,
            "every binary place holds the UID");
    Require(Chunks.Password.Crc == TMF_Password_Crc(Chunks.Password.Hash, *Request.Uid), "the CRC follows the UID");
  }
  if (Request.Medals)
  {
    Require(Header.Gold_Time == Request.Medals->Gold && Header.Silver_Time == Request.Medals->Silver &&
              Header.Bronze_Time == Request.Medals->Bronze,
            "the description holds the medals");
    Require(Chunks.Header_Times.Found && Chunks.Parameters.Found, "the medals' chunks read again");
    for (const TTMF_Medal_Times* Medals : {&Chunks.Header_Times.Medals, &Chunks.Parameters.Medals})
      Require(Medals->Time(TTMF_Medal::Gold) == Request.Medals->Gold &&
                Medals->Time(TTMF_Medal::Silver) == Request.Medals->Silver &&
                Medals->Time(TTMF_Medal::Bronze) == Request.Medals->Bronze,
              "every binary place holds the medals");
  }

  const TTMF_Challenge_Block_Address_List Old_List = Gbx_Read_Block_Address_List(Original, Xor_Key);
  Require(List.Block_Count() == Old_List.Block_Count() && List.Walk_Cut_Short == Old_List.Walk_Cut_Short,
          "the same blocks");
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    Require(std::int64_t{List.Block_Offsets[Block]} == Old_List.Block_Offsets[Block] + Outcome.Length_Change,
            "every block moved by the change");
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size > (1u << 20))
    return 0;
  const TFlexible_Byte_Array Image = Scrambled_Image(Data, Size, Xor_Key);

  TTMF_Identity_Request Name;
  Name.Name = "$o$f00Tom & Jerry's <Copy> \"2\"";
  Check_Edit(Image, Name);

  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  TTMF_Identity_Request Medals;
  Medals.Medals = TMF_Suggested_Medal_Times(Header.Author_Time.value_or(0xFFFFFFFF))
                    .value_or(TTMF_Medal_Targets{60000, 70000, 80000});
  Check_Edit(Image, Medals);

  TTMF_Identity_Request Uid;
  Uid.Uid = "FuzzUid_FuzzUid_FuzzUid_Fuz";
  Check_Edit(Image, Uid);
  return 0;
}
