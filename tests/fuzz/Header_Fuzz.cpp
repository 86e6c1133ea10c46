/*
 * Feeds each input to the header reader and holds the result against the plain input bytes,
 * aborting through Require on the first mismatch. The entry point scrambles a copy for the reader
 * and keeps the plain bytes, so that chunk bounds and picture bytes can be checked without
 * trusting the reader's own arithmetic. Header checks run first; the name, the comments and the
 * raw input then go through the formatting checks. What the header lacks must be matched by a
 * recorded problem.
 */
#include "Fuzz_Inputs.h"
#include "Fuzz_Promise.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"
#include "image/Base_Structure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Arbitrary bytes as a challenge's image: the header reader must stay inside the image (the
// sanitizers watch that) and keep the promises checked below; the formatting-code reader, given the
// texts it returns and the bytes themselves, must keep its own.
namespace
{
// Scrambling and reading must use the same key, or the reader sees other bytes than Data holds:
// 0x47 is stored as 0xE0 and read back as 0x47.
constexpr std::uint8_t Xor_Key = 0xA7;
constexpr std::uint32_t Description_Id = 0x03043005;
constexpr std::uint32_t Thumbnail_Id = 0x03043007;

using TKind = TTMF_Header_Problem_Kind;

bool Told(const TTMF_Challenge_Header& Header, std::initializer_list<TKind> Kinds)
{
  return std::any_of(Kinds.begin(), Kinds.end(), [&Header](TKind Kind) { return Header.Has_Problem(Kind); });
}

// Little-endian, built from the highest byte down: 01 02 00 00 gives 0x201, or 513. It checks no
// bounds, so the caller must make sure four bytes exist at Offset.
std::uint32_t Plain_Cardinal(const std::uint8_t* Data, std::size_t Offset)
{
  std::uint32_t Value = 0;
  for (int Byte = 3; Byte >= 0; --Byte)
    Value = Value << 8 | Data[Offset + static_cast<std::size_t>(Byte)];
  return Value;
}

void Check_Formatting(std::string_view Text)
{
  const std::vector<TTMF_Text_Run> Runs = TMF_Formatted_Runs(Text);
  std::string Joined;
  for (std::size_t I = 0; I < Runs.size(); ++I)
  {
    Require(!Runs[I].Text.empty(), "no empty run");
    // The test for I == 0 comes first so that the first run is never compared with a run before
    // it.
    Require(I == 0 || !(Runs[I].Style == Runs[I - 1].Style), "runs in a row differ in style");
    if (Runs[I].Style.Colour)
      Require(Runs[I].Style.Colour->Red < 16 && Runs[I].Style.Colour->Green < 16 && Runs[I].Style.Colour->Blue < 16,
              "colour digits 0..15");
    Joined += Runs[I].Text;
  }
  const std::string Plain = TMF_Plain_Text(Text);
  Require(Joined == Plain, "the plain text is the runs joined");
  Require(Plain.size() <= Text.size(), "codes only take away");
  // Broken UTF-8 is let through here because the raw input is also passed as text.
  Require(!TMF_Is_Utf8(Text) || TMF_Is_Utf8(Plain), "UTF-8 in, UTF-8 out");
}

void Check_Header(const std::uint8_t* Data, std::size_t Size, const TTMF_Challenge_Header& Header)
{
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    Require(!Problem.Text.empty() && TMF_Is_Utf8(Problem.Text), "every problem told in UTF-8 words");
  for (const std::string* Text : {&Header.Uid, &Header.Name, &Header.Author, &Header.Environment, &Header.Mood,
                                  &Header.Type, &Header.Comments})
    Require(TMF_Is_Utf8(*Text), "every text UTF-8");

  // This problem excludes all others, and the return skips the later checks, which expect a
  // specific reason for each missing part.
  if (Header.Has_Problem(TKind::Not_Challenge))
  {
    Require(Header.Problems.size() == 1 && Header.Chunks.empty(), "nothing read from what is no challenge");
    Require(!Header.Description_Read && Header.Thumbnail_Jpeg.empty() && !Header.Comments_Read,
            "nothing read from what is no challenge");
    return;
  }

  // The bound every chunk must keep: the user data's end or the image's, whichever comes first.
  const std::uint64_t User_Data_End = Size >= 17 ? 17 + std::uint64_t{Plain_Cardinal(Data, 13)} : 17;
  // The sum is 64-bit, so a declared length of 0xFFFFFFFF cannot wrap to a small end. With 100
  // bytes and a declared length of 40 the bound is 57, which leaves room for (57 - 21) / 8 = 4
  // table entries; a bound below 21 leaves room for none.
  const std::uint64_t Bound = std::min<std::uint64_t>(User_Data_End, Size);
  Require(Header.Chunks.size() <= (Bound - std::min<std::uint64_t>(Bound, 21)) / 8, "the table fits the bound");
  const std::uint64_t Data_Start = 17 + 4 + 8 * std::uint64_t{Header.Chunks.size()};
  for (const TTMF_Header_Chunk_Entry& Entry : Header.Chunks)
  {
    Require(Entry.Size < 0x80000000u, "the flag is no part of a size");
    // Only entries marked inside have their place checked; the others may point anywhere. Widening
    // before adding keeps a large offset plus a size from wrapping below the bound.
    if (Entry.Inside)
      Require(Entry.Data_Offset >= Data_Start && std::uint64_t{Entry.Data_Offset} + Entry.Size <= Bound,
              "a chunk inside lies within the bound");
  }

  const TTMF_Header_Chunk_Entry* Description = Header.Find_Chunk(Description_Id);
  if (Header.Description_Read)
    Require(Description != nullptr && Description->Inside, "a description read has its chunk inside");
  else
  {
    Require(Header.Uid.empty() && Header.Name.empty() && Header.Author.empty() && Header.Environment.empty() &&
              Header.Mood.empty() && Header.Type.empty() && !Header.Laps && !Header.Price && !Header.Bronze_Time &&
              !Header.Silver_Time && !Header.Gold_Time && !Header.Author_Time && !Header.Author_Score,
            "no description field without the description");
    Require(Told(Header, {TKind::Chunk_Table_Cut_Off, TKind::Description_Missing, TKind::Description_Cut_Off,
                          TKind::Description_Length_Past_Chunk, TKind::Description_Not_Xml,
                          TKind::Description_Not_Header}),
            "a reason for the missing description");
  }

  const TTMF_Header_Chunk_Entry* Thumbnail = Header.Find_Chunk(Thumbnail_Id);
  if (!Header.Thumbnail_Jpeg.empty())
  {
    // Must precede the next check, which dereferences Thumbnail; Require aborts on null.
    Require(Thumbnail != nullptr && Thumbnail->Inside, "a thumbnail read has its chunk inside");
    const std::uint64_t Jpeg_End = std::uint64_t{Header.Thumbnail_Offset} + Header.Thumbnail_Jpeg.size();
    Require(Header.Thumbnail_Offset >= Thumbnail->Data_Offset + 8 + 15 &&
              Jpeg_End <= std::uint64_t{Thumbnail->Data_Offset} + Thumbnail->Size,
            "the picture lies inside its chunk");
    // Relies on the range checks before it to keep the index into Data in bounds.
    for (std::size_t I = 0; I < Header.Thumbnail_Jpeg.size(); ++I)
      Require(Header.Thumbnail_Jpeg[I] == Data[Header.Thumbnail_Offset + I], "the picture's bytes as stored");
  }
  else
    Require(Told(Header, {TKind::Chunk_Table_Cut_Off, TKind::Thumbnail_Missing, TKind::Thumbnail_Cut_Off,
                          TKind::Thumbnail_Malformed, TKind::Thumbnail_Empty}),
            "a reason for the missing thumbnail");

  if (Header.Comments_Read)
    Require(Thumbnail != nullptr && Thumbnail->Inside, "comments read have their chunk inside");
  else
  {
    Require(Header.Comments.empty(), "no comments without reading them");
    // Thumbnail_Empty is absent from this list: an empty picture alone does not excuse unread
    // comments.
    Require(Told(Header, {TKind::Chunk_Table_Cut_Off, TKind::Thumbnail_Missing, TKind::Thumbnail_Cut_Off,
                          TKind::Thumbnail_Malformed, TKind::Comments_Unreadable}),
            "a reason for the missing comments");
  }
  if (Header.Problems.empty())
    Require(Header.Description_Read && !Header.Thumbnail_Jpeg.empty() && Header.Comments_Read,
            "no problem, nothing missing");
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  // Inputs over 1,048,576 bytes are skipped before anything is copied.
  if (Size > (1u << 20))
    return 0;
  const TFlexible_Byte_Array Image = Scrambled_Image(Data, Size, Xor_Key);

  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  Check_Header(Data, Size, Header);
  Check_Formatting(Header.Name);
  Check_Formatting(Header.Comments);
  Check_Formatting(std::string_view(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
