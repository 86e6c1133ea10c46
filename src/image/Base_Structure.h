#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The most bytes an image holds: its length is an unsigned 32-bit count.
inline constexpr std::uint64_t Largest_Image_Length = 0xFFFFFFFF;

// A growable array of stored (scrambled) bytes, at most Largest_Image_Length of them. It owns one
// buffer and its capacity itself: growth adds bytes stored as 0, unless it is growth for
// overwriting, which leaves them for the caller to write; copies hold just the bytes copied.
class TFlexible_Byte_Array
{
public:
  TFlexible_Byte_Array() = default;
  // Copies plain vectors of bytes, as tests and small tables are written.
  explicit TFlexible_Byte_Array(const std::vector<std::uint8_t>& Stored_Bytes);

  TFlexible_Byte_Array(const TFlexible_Byte_Array& Other);
  TFlexible_Byte_Array& operator=(const TFlexible_Byte_Array& Other);
  TFlexible_Byte_Array(TFlexible_Byte_Array&& Other) noexcept;
  TFlexible_Byte_Array& operator=(TFlexible_Byte_Array&& Other) noexcept;
  ~TFlexible_Byte_Array() = default;

  [[nodiscard]] std::uint32_t Length() const { return Count; }
  [[nodiscard]] bool Empty() const { return Count == 0; }
  // The bytes it holds room for without moving them.
  [[nodiscard]] std::uint32_t Capacity() const { return Room; }

  // Grows with bytes stored as 0, or cuts at the end.
  void Set_Length(std::uint32_t New_Length);
  // Grows with bytes left uninitialised, which the caller writes every one of before anything
  // reads them; or cuts at the end.
  void Set_Length_For_Overwrite(std::uint32_t New_Length);
  // Empties the image and gives its memory back.
  void Clear();
  // Makes room for New_Capacity bytes without changing the length, so that later growth up to
  // it moves nothing.
  void Reserve(std::uint32_t New_Capacity);

  [[nodiscard]] std::uint8_t& operator[](std::uint32_t Offset) { return Storage[Offset]; }
  [[nodiscard]] std::uint8_t operator[](std::uint32_t Offset) const { return Storage[Offset]; }
  [[nodiscard]] std::uint8_t* Data() { return Storage.get(); }
  [[nodiscard]] const std::uint8_t* Data() const { return Storage.get(); }

  // A copy of the stored bytes, for comparing them with plain vectors.
  [[nodiscard]] std::vector<std::uint8_t> Stored_Bytes() const { return {Data(), Data() + Count}; }

  friend bool operator==(const TFlexible_Byte_Array& Left, const TFlexible_Byte_Array& Right);

private:
  // Room for New_Length bytes: none moved when there is room, else the bytes held copied once into
  // a new buffer at least twice as large.
  void Room_For(std::uint32_t New_Length);
  // Holds Bytes_Count bytes copied from From, which lie outside this array's buffer, in place of its own.
  void Assign(const std::uint8_t* From, std::uint32_t Bytes_Count);
  // Moves the bytes held into a new buffer of New_Room bytes.
  void Move_To_New_Buffer(std::uint32_t New_Room);

  std::unique_ptr<std::uint8_t[]> Storage;
  std::uint32_t Count = 0;
  std::uint32_t Room = 0;
};

// The capacity to give an image of Length bytes as it is loaded, so that the edits that follow
// (each rename grows or shrinks it by a name's change in length) move none of its bytes: Length
// plus a sixteenth of it, at least 64 KiB more, never past the largest length, 4 GiB - 1.
[[nodiscard]] std::uint32_t Image_Capacity_With_Edit_Room(std::uint32_t Length);

// Xor_Copy_Bytes for any count: whole words at a time.
void Xor_Copy_Many_Bytes(const void* From, void* To, std::size_t Count, std::uint8_t Xor_Key);

// Writes Count bytes from From to To, each XOR the scramble byte: scrambles or unscrambles while
// copying, and copies them as they are with the byte 0. From and To may be the same bytes (in
// place) but must not otherwise overlap.
inline void Xor_Copy_Bytes(const void* From, void* To, std::size_t Count, std::uint8_t Xor_Key)
{
  // From 8 to 32 bytes, a block name's usual length, the copy is inline, where a call would cost
  // more than the copy: four words that may overlap, all read before any is written, so that the
  // copy in place holds too.
  if (Count < 8 || Count > 32)
  {
    Xor_Copy_Many_Bytes(From, To, Count, Xor_Key);
    return;
  }
  const auto* In = static_cast<const std::uint8_t*>(From);
  auto* Out = static_cast<std::uint8_t*>(To);
  // The words at 0 and Count - 8 cover up to 16 bytes; those at 8 and Count - 16 the rest, up to 32.
  const std::size_t Inner = Count > 16 ? 8 : 0;
  const std::uint64_t Pattern = 0x0101010101010101u * Xor_Key;
  std::uint64_t First = 0;
  std::uint64_t Second = 0;
  std::uint64_t Third = 0;
  std::uint64_t Last = 0;
  std::memcpy(&First, In, 8);
  std::memcpy(&Second, In + Inner, 8);
  std::memcpy(&Third, In + Count - 8 - Inner, 8);
  std::memcpy(&Last, In + Count - 8, 8);
  First ^= Pattern;
  Second ^= Pattern;
  Third ^= Pattern;
  Last ^= Pattern;
  std::memcpy(Out, &First, 8);
  std::memcpy(Out + Inner, &Second, 8);
  std::memcpy(Out + Count - 8 - Inner, &Third, 8);
  std::memcpy(Out + Count - 8, &Last, 8);
}

// Copies Count bytes as they are; From and To must not overlap.
inline void Copy_Plain_Bytes(const void* From, void* To, std::size_t Count)
{
  Xor_Copy_Bytes(From, To, Count, 0);
}

// XORs every stored byte of the image with the scramble byte, in place.
void Xor_Bytes(TFlexible_Byte_Array& Image, std::uint8_t Xor_Key);
