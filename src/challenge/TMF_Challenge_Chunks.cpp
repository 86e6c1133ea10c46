/*
 * Locates and reads the known chunks of a map, first in the header and then in the body, and gives
 * each part either its values or the reason it is absent. The header parts are looked up in the
 * header's chunk table, while most body parts start from offsets the block walk recorded. Each of
 * those is checked against its identifier again, as the list may be stale. The password chunk lies
 * behind the block list, so it is reached by stepping from chunk to chunk, or else from the body's
 * end.
 */
#include "challenge/TMF_Challenge_Chunks.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_String_Places.h"
#include "gbx/Gbx_Text.h"
#include "image/Image_Reader.h"

#include <cstdio>
#include <utility>

namespace
{
constexpr std::uint32_t Skippable_Mark = 0x534B4950; // "PIKS"
constexpr std::uint32_t End_Marker = 0xFACADE01;
constexpr std::uint32_t No_Node = 0xFFFFFFFF;
constexpr std::uint32_t Medal_Chunk = 0x0305B004;
constexpr std::uint32_t Parameters_Length = 96;
// Both offsets count from the chunk's own identifier. The nested identifier takes 4 bytes, so the
// times follow it directly at 52 + 4 = 56.
constexpr std::uint32_t Parameters_Medal_Chunk_Offset = 52;
constexpr std::uint32_t Parameters_Times_Offset = 56;
constexpr std::uint8_t Header_Times_Version = 11;
// Counted from the start of the chunk's data: the version byte and four more bytes come before the
// times.
constexpr std::uint32_t Header_Times_Offset = 5;
constexpr std::uint32_t Password_Data_Size = 20;
// The body's last bytes, as the game writes them: 0x03043029 (12 + 20), 0x0304302A (8), the end marker.
constexpr std::uint32_t Password_From_Body_End = 32 + 8 + 4;

void Set_Found(TTMF_Found& Part)
{
  Part.Found = true;
  Part.Absent_Reason.clear();
}

// Also used to take back a part already marked found. Only the flag and the reason change, so
// offsets and values read before stay in the part.
void Set_Absent(TTMF_Found& Part, std::string Reason)
{
  Part.Found = false;
  Part.Absent_Reason = std::move(Reason);
}

std::string Ends_Inside(std::uint32_t Identifier)
{
  return "the image ends inside chunk " + TMF_Chunk_Name(Identifier);
}

// The 32-bit value at Offset, when its 4 bytes lie inside the reader's bounds.
bool Cardinal_At(const TImage_Reader& Reader, std::uint64_t Offset, std::uint32_t& Value)
{
  // The sum is made in 64 bits. In 32 bits an offset of 0xFFFFFFFE plus 4 would wrap to 2 and pass
  // the test.
  if (Offset + 4 > Reader.Image_Length())
    return false;
  Value = Reader.Cardinal_At(static_cast<std::uint32_t>(Offset));
  return true;
}

// Whether the chunk at Offset begins with Identifier; else Part says why not.
bool Identifier_At(const TImage_Reader& Reader, std::uint32_t Offset, std::uint32_t Identifier, TTMF_Found& Part)
{
  std::uint32_t Value = 0;
  // An offset of 0 means that the walk recorded no place for the chunk.
  if (Offset == 0 || !Cardinal_At(Reader, Offset, Value))
  {
    Set_Absent(Part, "the body ends before chunk " + TMF_Chunk_Name(Identifier));
    return false;
  }
  if (Value != Identifier)
  {
    Set_Absent(Part, "the walk's place of chunk " + TMF_Chunk_Name(Identifier) + " holds " + TMF_Chunk_Name(Value));
    return false;
  }
  return true;
}

// Reads without a bounds test of its own: callers first make sure that the times lie inside the
// chunk. The offset of each time is kept beside its value.
void Read_Medal_Times(const TImage_Reader& Reader, std::uint32_t Offset, TTMF_Medal_Times& Medals)
{
  for (std::size_t Medal = 0; Medal < TMF_Medal_Count; ++Medal)
  {
    Medals.Offsets[Medal] = Offset + 4 * static_cast<std::uint32_t>(Medal);
    Medals.Times[Medal] = Reader.Cardinal_At(Medals.Offsets[Medal]);
  }
}

// A reader over one header chunk's data alone, or nothing (Part says why) when it is not in the
// table or does not lie inside.
bool Header_Chunk(const TTMF_Challenge_Chunks& Chunks, const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                  std::uint32_t Identifier, TTMF_Header_Chunk_Place& Part, TImage_Reader& Reader)
{
  if (!Chunks.Header_Table.Found)
  {
    Set_Absent(Part, Chunks.Header_Table.Absent_Reason);
    return false;
  }
  for (const TTMF_Header_Chunk_Entry& Entry : Chunks.Header_Chunks)
    if (Entry.Identifier == Identifier)
    {
      // The first entry with the identifier decides; a later duplicate is not looked at. The entry
      // is copied before the bounds test, so even an absent part tells where the table places it.
      Part.Entry = Entry;
      if (!Entry.Inside)
      {
        Set_Absent(Part, "header chunk " + TMF_Chunk_Name(Identifier) + " runs past the end of the file");
        return false;
      }
      // The reader is narrowed to this chunk's data, so that later reads fail at the chunk's end
      // and do not run on into the next chunk. Its offsets still count from the start of the
      // image.
      Reader = TImage_Reader(Image, Xor_Key);
      (void)Reader.Jump_To(Entry.Data_Offset);
      (void)Reader.Limit_To(Entry.Data_Offset + Entry.Size);
      return true;
    }
  Set_Absent(Part, "no header chunk " + TMF_Chunk_Name(Identifier));
  return false;
}

void Read_Header_Times(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key, TTMF_Challenge_Chunks& Chunks)
{
  TTMF_Header_Times_Chunk& Part = Chunks.Header_Times;
  TImage_Reader Reader(Image, Xor_Key);
  if (!Header_Chunk(Chunks, Image, Xor_Key, TMF_Header_Chunk::Times, Part, Reader))
    return;
  std::string Version;
  if (!Reader.Read_Text(1, Version))
  {
    Set_Absent(Part, "header chunk 0x03043002 is empty");
    return;
  }
  // The cast keeps a byte above 127 positive, so 0xFF is reported as version 255. The version is
  // stored before it is tested, and so stays readable when the part is absent.
  Part.Version = static_cast<std::uint8_t>(Version[0]);
  // Other versions lay the chunk out differently; TMF writes only this one.
  if (Part.Version != Header_Times_Version)
  {
    Set_Absent(Part, "header chunk 0x03043002 is version " + std::to_string(Part.Version) + ", not 11");
    return;
  }
  // The room is measured against the narrowed reader, so the chunk itself must hold 5 bytes and
  // all the times.
  if (!Reader.Jump_To(Part.Entry.Data_Offset + Header_Times_Offset) || !Reader.Fits(4 * TMF_Medal_Count))
  {
    Set_Absent(Part, "header chunk 0x03043002 is too short for the medal times");
    return;
  }
  Read_Medal_Times(Reader, Reader.Position(), Part.Medals);
  Set_Found(Part);
}

// Reads a string of a header chunk, resolving it in the chunk's own table (Entries, entry 0
// unused); 0xFFFFFFFF is an empty string.
bool Read_Header_String(TImage_Reader& Reader, std::vector<std::string>& Entries, TTMF_String_Field& Field)
{
  if (!Gbx_Read_String_Place(Reader, Field.Place))
    return false;
  if (Field.Place.Index == 0)
  {
    Field.Text = Reader.Text_At(Field.Place.Text_Offset, Field.Place.Text_Length);
    // Each new string takes the next index. If the first two strings are new they become entries 1
    // and 2, and a third string with index 1 then repeats the first.
    Entries.push_back(Field.Text);
  }
  else if (Field.Place.Index < Entries.size())
    Field.Text = Entries[Field.Place.Index];
  else
    Field.Text.clear();
  // An index past the table gives an empty text but still counts as read, since the string's place
  // was read whole and the cursor is at the next field.
  return true;
}

bool Read_Name(TImage_Reader& Reader, TTMF_Identity_Fields& Identity)
{
  // The name is a plain length and text, not an indexed string, so it adds no entry to a table.
  // The length's offset is taken before the read moves the cursor.
  Identity.Name_Length_Offset = Reader.Position();
  std::uint32_t Length = 0;
  return Reader.Read_Cardinal(Length) && Reader.Read_Text(Length, Identity.Name);
}

void Read_Header_Identity(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key, TTMF_Challenge_Chunks& Chunks)
{
  TTMF_Header_Identity_Chunk& Part = Chunks.Header_Identity;
  TImage_Reader Reader(Image, Xor_Key);
  if (!Header_Chunk(Chunks, Image, Xor_Key, TMF_Header_Chunk::Identity, Part, Reader))
    return;
  std::string Version;
  std::uint32_t Table_Version = 0;
  // Table_Version is read only to move the cursor past it to the first string.
  if (!Reader.Read_Text(1, Version) || !Reader.Read_Cardinal(Table_Version))
  {
    Set_Absent(Part, "header chunk 0x03043003 is too short for its strings");
    return;
  }
  Part.Version = static_cast<std::uint8_t>(Version[0]);
  // The one empty entry fills index 0, which marks a new string, so that the first string read
  // gets index 1.
  std::vector<std::string> Entries{std::string()};
  TTMF_Identity_Fields& Identity = Part.Identity;
  // The calls must keep the file's order: each one starts where the last stopped, and a
  // back-reference can only name a string read before it. A failure stops the chain and leaves the
  // fields read so far filled.
  if (!Read_Header_String(Reader, Entries, Identity.Uid) || !Read_Header_String(Reader, Entries, Identity.Environment) ||
      !Read_Header_String(Reader, Entries, Identity.Author) || !Read_Name(Reader, Identity))
  {
    Set_Absent(Part, "the identity runs past the end of header chunk 0x03043003");
    return;
  }
  Set_Found(Part);
}

// Reads the frame of a skippable chunk: identifier, mark, size, then data. With the chunk at 1000
// and a size of 20, the size lies at 1008, the data at 1012 and Length is 32. The offsets are set
// only once the whole chunk is known to fit.
void Read_Skippable(const TImage_Reader& Reader, std::uint32_t Offset, std::uint32_t Identifier,
                    TTMF_Skippable_Chunk& Part)
{
  if (!Identifier_At(Reader, Offset, Identifier, Part))
    return;
  std::uint32_t Mark = 0;
  std::uint32_t Size = 0;
  if (!Cardinal_At(Reader, std::uint64_t{Offset} + 4, Mark) || !Cardinal_At(Reader, std::uint64_t{Offset} + 8, Size))
  {
    Set_Absent(Part, Ends_Inside(Identifier));
    return;
  }
  if (Mark != Skippable_Mark)
  {
    Set_Absent(Part, "chunk " + TMF_Chunk_Name(Identifier) + " is not marked skippable");
    return;
  }
  // Size comes from the file and may be as large as 0xFFFFFFFF, so the sum is made in 64 bits,
  // where it cannot wrap to a small value.
  if (std::uint64_t{Offset} + 12 + Size > Reader.Image_Length())
  {
    Set_Absent(Part, Ends_Inside(Identifier));
    return;
  }
  Part.Offset = Offset;
  Part.Size_Offset = Offset + 8;
  Part.Data_Offset = Offset + 12;
  Part.Data_Size = Size;
  Part.Length = 12 + Size;
  Set_Found(Part);
}

void Read_Checkpoints(const TImage_Reader& Reader, std::uint32_t Offset, TTMF_Checkpoints_Chunk& Part)
{
  Read_Skippable(Reader, Offset, TMF_Body_Chunk::Checkpoints, Part);
  if (!Part.Found)
    return;
  if (Part.Data_Size < 4)
  {
    Set_Absent(Part, "chunk 0x03043017 holds no checkpoint count");
    return;
  }
  Part.Count_Offset = Part.Data_Offset;
  Part.Count = Reader.Cardinal_At(Part.Count_Offset);
  Part.Entries_Offset = Part.Data_Offset + 4;
  // Two checkpoints need 4 + 24 = 28 bytes. The product is made in 64 bits: in 32 bits a count of
  // 0x40000000 times 12 would wrap to 0 and match a size of 4. On a mismatch the part turns absent
  // but keeps its count and offsets.
  if (std::uint64_t{4} + std::uint64_t{12} * Part.Count != Part.Data_Size)
    Set_Absent(Part, "chunk 0x03043017's size " + std::to_string(Part.Data_Size) + " does not hold " +
                       std::to_string(Part.Count) + " checkpoints");
}

void Read_Parameters(const TImage_Reader& Reader, std::uint32_t Offset, TTMF_Parameters_Chunk& Part)
{
  if (!Identifier_At(Reader, Offset, TMF_Body_Chunk::Parameters, Part))
    return;
  std::uint32_t Sub_Chunk = 0;
  // This chunk carries no size of its own, so a fixed length is asked for, and the nested
  // identifier below confirms the layout before the times are read.
  if (std::uint64_t{Offset} + Parameters_Length > Reader.Image_Length() ||
      !Cardinal_At(Reader, std::uint64_t{Offset} + Parameters_Medal_Chunk_Offset, Sub_Chunk))
  {
    Set_Absent(Part, Ends_Inside(TMF_Body_Chunk::Parameters));
    return;
  }
  if (Sub_Chunk != Medal_Chunk)
  {
    Set_Absent(Part, "chunk 0x03043011 does not hold its medal times where the game writes them");
    return;
  }
  Part.Offset = Offset;
  Part.Length = Parameters_Length;
  Read_Medal_Times(Reader, Offset + Parameters_Times_Offset, Part.Medals);
  Set_Found(Part);
}

// The string the walk met at Place, read again where it lies now: a list walked from another image
// may place it anywhere.
bool Read_Body_String(TImage_Reader& Reader, const TTMF_Challenge_Block_Address_List& List,
                      const TGbx_String_Place& Place, TTMF_String_Field& Field)
{
  // A size of 0 marks a string the walk never met. Place serves only for its offset; the string's
  // index and length are taken anew from the image into Field.Place.
  if (Place.Size == 0 || !Reader.Jump_To(Place.Offset) || !Gbx_Peek_String_Place(Reader, Field.Place))
    return false;
  // A back-reference is looked up in the list's table, not in the image, so an entry shows the
  // text it had when the list was walked.
  Field.Text = Gbx_Resolve_Indexed_String(List, Gbx_String_At(Reader, Field.Place));
  return true;
}

void Read_Map(TImage_Reader& Reader, const TTMF_Challenge_Block_Address_List& List, TTMF_Map_Chunk& Part)
{
  const TTMF_Body_Stretches& Stretches = List.Stretches;
  if (!Identifier_At(Reader, Stretches.Map_Offset, TMF_Body_Chunk::Map, Part))
    return;
  TTMF_Identity_Fields& Identity = Part.Identity;
  // Each string is reached by its own jump, and the first failure ends the chain. Fields read
  // before it stay filled although the part is then marked absent.
  bool Whole = Read_Body_String(Reader, List, Stretches.Map_Strings[0], Identity.Uid) &&
               Read_Body_String(Reader, List, Stretches.Map_Strings[1], Identity.Environment) &&
               Read_Body_String(Reader, List, Stretches.Map_Strings[2], Identity.Author) &&
               Stretches.Name_Offset != 0 && Reader.Jump_To(Stretches.Name_Offset) && Read_Name(Reader, Identity);
  for (std::size_t I = 0; Whole && I < Part.Decoration.size(); ++I)
    Whole = Read_Body_String(Reader, List, Stretches.Second_Strings[I], Part.Decoration[I]);
  // A Block_Count_Offset of 0 means that the walk ended before the count. The room asked for
  // starts at Last_Fixed_Offset, where the size values are read below.
  Whole = Whole && List.Block_Count_Offset != 0 && Reader.Jump_To(Stretches.Last_Fixed_Offset) &&
          Reader.Fits(20 + 4);
  if (!Whole)
  {
    Set_Absent(Part, Ends_Inside(TMF_Body_Chunk::Map));
    return;
  }
  Part.Size_Offset = Stretches.Last_Fixed_Offset;
  for (std::size_t Axis = 0; Axis < Part.Size.size(); ++Axis)
    Part.Size[Axis] = Reader.Cardinal_At(Part.Size_Offset + 4 * static_cast<std::uint32_t>(Axis));
  Part.Block_Count_Offset = List.Block_Count_Offset;
  Part.Block_Count = Reader.Cardinal_At(Part.Block_Count_Offset);
  Part.Offset = Stretches.Map_Offset;
  // Without a known end of the block list the part reaches only to just past the count: a chunk at
  // 1500 with its count at 2000 gets a length of 504.
  const std::uint32_t End = List.Block_List_End != 0 ? List.Block_List_End : Part.Block_Count_Offset + 4;
  Part.Length = End - Part.Offset;
  Set_Found(Part);
}

void Read_Password_At(const TImage_Reader& Reader, std::uint32_t Offset, TTMF_Password_Chunk& Part)
{
  Read_Skippable(Reader, Offset, TMF_Body_Chunk::Password, Part);
  if (!Part.Found)
    return;
  if (Part.Data_Size != Password_Data_Size)
  {
    Set_Absent(Part, "chunk 0x03043029 holds " + std::to_string(Part.Data_Size) + " bytes, not 20");
    return;
  }
  Part.Hash_Offset = Part.Data_Offset;
  const std::string Hash = Reader.Text_At(Part.Hash_Offset, static_cast<std::uint32_t>(Part.Hash.size()));
  for (std::size_t I = 0; I < Part.Hash.size(); ++I)
    Part.Hash[I] = static_cast<std::uint8_t>(Hash[I]);
  // The hash's 16 bytes and the 4 of this value make up the 20 bytes just checked, so both reads
  // stay inside the chunk.
  Part.Crc_Offset = Part.Hash_Offset + 16;
  Part.Crc = Reader.Cardinal_At(Part.Crc_Offset);
}

// Where the password chunk stands as the body's third chunk from its end, or 0 when the body
// does not end with 0x03043029, 0x0304302A and the end marker.
std::uint32_t Password_Before_Body_End(const TImage_Reader& Reader, std::uint32_t Body_Start, std::uint32_t Body_End)
{
  // The caller has already jumped to Body_Start within the body's limit, so this difference cannot
  // wrap. The test in turn keeps the subtraction below from reaching back into the block list.
  if (Body_End - Body_Start < Password_From_Body_End)
    return 0;
  // With the body's end at 1000, the password chunk is expected at 956, the chunk after it at 988
  // and the end marker at 996.
  const std::uint32_t Offset = Body_End - Password_From_Body_End;
  std::uint32_t Identifier = 0;
  std::uint32_t Mark = 0;
  std::uint32_t Size = 0;
  std::uint32_t Last_Chunk = 0;
  std::uint32_t End = 0;
  const bool Read = Cardinal_At(Reader, Offset, Identifier) && Cardinal_At(Reader, Offset + 4, Mark) &&
                    Cardinal_At(Reader, Offset + 8, Size) && Cardinal_At(Reader, Body_End - 12, Last_Chunk) &&
                    Cardinal_At(Reader, Body_End - 4, End);
  // The place is only worked out from the end, not stepped to, so every one of the five values
  // must match before it is accepted.
  const bool Known_End = Read && Identifier == TMF_Body_Chunk::Password && Mark == Skippable_Mark &&
                         Size == Password_Data_Size && Last_Chunk == TMF_Body_Chunk::Editor_Kind &&
                         End == End_Marker;
  return Known_End ? Offset : 0;
}

enum class TStep
{
  Next,       // the cursor stands at the next chunk's identifier
  Clips,      // the chunk refers to MediaTracker clips, whose nodes follow it
  Unknown,    // a chunk this reader cannot step over
  Image_End   // the body ends inside the chunk
};

// Steps over the data of the chunk whose identifier has just been read.
TStep Step_Over_Chunk(TImage_Reader& Reader, std::uint32_t Identifier)
{
  std::uint32_t Value = 0;
  // The mark is tested before the identifier, because any marked chunk gives its size and can be
  // passed without being known. The peek leaves the cursor at the data's start for the cases
  // below, whose chunks have no mark.
  if (Reader.Peek_Cardinal(Value) && Value == Skippable_Mark)
    return Reader.Skip(4) && Reader.Read_Cardinal(Value) && Reader.Skip(Value) ? TStep::Next : TStep::Image_End;
  switch (Identifier)
  {
  case TMF_Body_Chunk::Clips: // the intro, in-game and end-race clips
    for (int Clip = 0; Clip < 3; ++Clip)
    {
      if (!Reader.Read_Cardinal(Value))
        return TStep::Image_End;
      // A reference other than No_Node brings node data of a length not known here, so stepping
      // ends at the first one. With three empty references the chunk is just 12 bytes of data.
      if (Value != No_Node)
        return TStep::Clips;
    }
    return TStep::Next;
  case 0x03043026: // the global clip
    if (!Reader.Read_Cardinal(Value))
      return TStep::Image_End;
    return Value == No_Node ? TStep::Next : TStep::Clips;
  case 0x03043022:
  case TMF_Body_Chunk::Editor_Kind:
    return Reader.Skip(4) ? TStep::Next : TStep::Image_End;
  case 0x03043025: // the map's origin and target, two pairs of floats
    return Reader.Skip(16) ? TStep::Next : TStep::Image_End;
  case 0x03043024: // the music, a packed-file descriptor
  {
    std::string Version;
    std::uint32_t Path_Length = 0;
    // From version 3 on, 32 more bytes stand before the path. The path's length is only peeked at,
    // as Skip_Length_Prefixed must start on it; a second string follows only a path that is not
    // empty, from version 1 on.
    if (!Reader.Read_Text(1, Version) || (static_cast<std::uint8_t>(Version[0]) >= 3 && !Reader.Skip(32)) ||
        !Reader.Peek_Cardinal(Path_Length) || !Reader.Skip_Length_Prefixed())
      return TStep::Image_End;
    if (Path_Length > 0 && static_cast<std::uint8_t>(Version[0]) >= 1 && !Reader.Skip_Length_Prefixed())
      return TStep::Image_End;
    return TStep::Next;
  }
  case 0x03043028: // the thumbnail's camera, when archived, then the comments
  {
    // This comes to 61 bytes, present only when the value before them is not 0.
    constexpr std::uint32_t Camera_Length = 1 + 36 + 12 + 3 * 4;
    if (!Reader.Read_Cardinal(Value) || (Value != 0 && !Reader.Skip(Camera_Length)) || !Reader.Skip_Length_Prefixed())
      return TStep::Image_End;
    return TStep::Next;
  }
  // A chunk without the mark gives no size, so with an identifier not listed here there is no
  // telling where the next one starts.
  default:
    return TStep::Unknown;
  }
}

void Read_Password(TImage_Reader& Reader, const TTMF_Challenge_Chunks& Chunks,
                   const TTMF_Challenge_Block_Address_List& List, TTMF_Password_Chunk& Part)
{
  if (Chunks.Body_End == 0 || List.Block_List_End == 0)
  {
    Set_Absent(Part, "the walk did not reach the end of the block list");
    return;
  }
  // The reader was limited to the body's end by the caller, so this jump fails when the list's end
  // lies beyond it.
  if (!Reader.Jump_To(List.Block_List_End))
  {
    Set_Absent(Part, "the block list runs past the body's end");
    return;
  }
  std::string Why_Not;
  // Each pass takes at least the 4 bytes of an identifier, so the loop must end: at the password
  // chunk, at the end marker, or where stepping fails. Only the last of these goes on to the
  // search from the body's end.
  for (;;)
  {
    const std::uint32_t Offset = Reader.Position();
    std::uint32_t Identifier = 0;
    if (!Reader.Read_Cardinal(Identifier))
    {
      Why_Not = "the body ends without its end marker";
      break;
    }
    if (Identifier == TMF_Body_Chunk::Password)
    {
      Read_Password_At(Reader, Offset, Part);
      // Tells a chunk reached by stepping from one found by its distance to the body's end, where
      // this flag is not set.
      Part.Stepped_To = Part.Found;
      return;
    }
    if (Identifier == End_Marker)
    {
      Set_Absent(Part, "the body holds no chunk 0x03043029");
      return;
    }
    const TStep Step = Step_Over_Chunk(Reader, Identifier);
    if (Step == TStep::Next)
      continue;
    // The reason is held back, since the search from the end may still succeed; it is reported
    // only when that fails too.
    Why_Not = Step == TStep::Clips     ? "the map holds MediaTracker clips, which are not read"
              : Step == TStep::Unknown ? "chunk " + TMF_Chunk_Name(Identifier) + " after the block list is not known"
                                       : Ends_Inside(Identifier);
    break;
  }
  // The chunks before it cannot be stepped through: the game always writes it third from the end.
  if (const std::uint32_t Offset = Password_Before_Body_End(Reader, List.Block_List_End, Chunks.Body_End))
    Read_Password_At(Reader, Offset, Part);
  else
    Set_Absent(Part, Why_Not + ", and the body does not end with chunk 0x03043029");
}
}

std::string TMF_Chunk_Name(std::uint32_t Identifier)
{
  return Gbx_Hex_Word_Text(Identifier);
}

TTMF_Challenge_Chunks TMF_Read_Challenge_Chunks(const TFlexible_Byte_Array& Image,
                                                const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key)
{
  TTMF_Challenge_Chunks Chunks;
  const TTMF_Challenge_Header Header = TMF_Read_Header_Chunk_Table(Image, Xor_Key);
  // Only these two kinds of problem make the table unusable; others are passed over here. If both
  // occur, the later one gives the reason.
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    if (Problem.Kind == TTMF_Header_Problem_Kind::Not_Challenge ||
        Problem.Kind == TTMF_Header_Problem_Kind::Chunk_Table_Cut_Off)
      Set_Absent(Chunks.Header_Table, Problem.Text);
  // A reason still at its starting text shows that the loop above set none.
  if (Chunks.Header_Table.Absent_Reason == "not read")
    Set_Found(Chunks.Header_Table);
  Chunks.Header_Chunks = Header.Chunks;
  // Both header readers look in Header_Table and Header_Chunks, so these must be filled in first.
  Read_Header_Times(Image, Xor_Key, Chunks);
  Read_Header_Identity(Image, Xor_Key, Chunks);

  TImage_Reader Reader(Image, Xor_Key);
  std::uint32_t Body_Size = 0;
  // When the body's size cannot be read or runs past the image, Body_End keeps its 0 and the
  // reader stays open to the image's end. The chunks at known offsets are still read then, but
  // Read_Password gives up.
  if (List.Stretches.Body_Offset != 0 && Cardinal_At(Reader, List.Sizes_Offset, Body_Size) &&
      std::uint64_t{List.Stretches.Body_Offset} + Body_Size <= Image.Length())
  {
    Chunks.Body_Offset = List.Stretches.Body_Offset;
    Chunks.Body_End = Chunks.Body_Offset + Body_Size;
    (void)Reader.Limit_To(Chunks.Body_End);
  }

  const TTMF_Body_Stretches& Stretches = List.Stretches;
  if (Identifier_At(Reader, Stretches.Body_Offset, TMF_Body_Chunk::Vehicle, Chunks.Vehicle))
  {
    if (Stretches.Fixed_Offset == 0)
      Set_Absent(Chunks.Vehicle, Ends_Inside(TMF_Body_Chunk::Vehicle));
    else
    {
      Chunks.Vehicle.Offset = Stretches.Body_Offset;
      // The chunk's length is the distance to the next place the walk recorded, so a Fixed_Offset
      // of 0 means its end was never reached.
      Chunks.Vehicle.Length = Stretches.Fixed_Offset - Stretches.Body_Offset;
      Set_Found(Chunks.Vehicle);
    }
  }
  Read_Parameters(Reader, Stretches.Fixed_Offset, Chunks.Parameters);
  Read_Checkpoints(Reader, Stretches.Skipped_Offsets[0], Chunks.Checkpoints);
  Read_Skippable(Reader, Stretches.Skipped_Offsets[1], TMF_Body_Chunk::Laps, Chunks.Laps);
  Read_Skippable(Reader, Stretches.Skipped_Offsets[2], TMF_Body_Chunk::Mod, Chunks.Mod);
  Read_Skippable(Reader, Stretches.Skipped_Offsets[3], TMF_Body_Chunk::Play_Mode, Chunks.Play_Mode);
  Read_Map(Reader, List, Chunks.Map);
  // Read_Password comes after Body_End is set and the reader limited, as it relies on both. Where
  // Read_Map left the shared cursor does not matter, because it jumps to the block list's end
  // first.
  Read_Password(Reader, Chunks, List, Chunks.Password);
  return Chunks;
}
