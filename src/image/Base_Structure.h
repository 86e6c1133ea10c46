#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The most bytes an image holds: its length is an unsigned 32-bit count.
inline constexpr std::uint64_t Largest_Image_Length = 0xFFFFFFFF;

// An allocator whose growth of a vector leaves the new bytes as they are, as
// std::make_unique_for_overwrite does: for bytes that are written over at once, such as a file's
// as they are read or a body's as it is expanded, where clearing them first costs a pass over
// them all.
template <typename TValue>
class TFor_Overwrite_Allocator : public std::allocator<TValue>
{
public:
  template <typename TOther>
  struct rebind
  {
    using other = TFor_Overwrite_Allocator<TOther>;
  };

  TFor_Overwrite_Allocator() = default;
  template <typename TOther>
  TFor_Overwrite_Allocator(const TFor_Overwrite_Allocator<TOther>&) noexcept
  {
  }

  // A value made with no arguments is left uninitialised; any other is made as given.
  template <typename TPointee>
  void construct(TPointee* Place) noexcept
  {
    ::new (static_cast<void*>(Place)) TPointee;
  }
  template <typename TPointee, typename... TArguments>
  void construct(TPointee* Place, TArguments&&... Arguments)
  {
    ::new (static_cast<void*>(Place)) TPointee(std::forward<TArguments>(Arguments)...);
  }
};

// Bytes whose growth by resize() leaves them uninitialised, for the caller to write over. With an
// allocator of its own, the vector copies and moves its bytes one at a time: held in a
// TFlexible_Byte_Array, they are copied and regrown in one memcpy.
using TStored_Bytes = std::vector<std::uint8_t, TFor_Overwrite_Allocator<std::uint8_t>>;

// A growable array of stored (scrambled) bytes, at most Largest_Image_Length of them. Growth adds
// bytes stored as 0, unless it is growth for overwriting.
class TFlexible_Byte_Array
{
public:
  TFlexible_Byte_Array() = default;
  explicit TFlexible_Byte_Array(TStored_Bytes Stored_Bytes) : Bytes(std::move(Stored_Bytes)) {}
  // Copies plain vectors of bytes, as tests and small tables are written.
  explicit TFlexible_Byte_Array(const std::vector<std::uint8_t>& Stored_Bytes);

  TFlexible_Byte_Array(const TFlexible_Byte_Array& Other);
  TFlexible_Byte_Array& operator=(const TFlexible_Byte_Array& Other);
  TFlexible_Byte_Array(TFlexible_Byte_Array&&) noexcept = default;
  TFlexible_Byte_Array& operator=(TFlexible_Byte_Array&&) noexcept = default;
  ~TFlexible_Byte_Array() = default;

  [[nodiscard]] std::uint32_t Length() const { return static_cast<std::uint32_t>(Bytes.size()); }
  [[nodiscard]] bool Empty() const { return Bytes.empty(); }

  // Grows with bytes stored as 0, or cuts at the end.
  void Set_Length(std::uint32_t New_Length);
  // Grows with bytes left uninitialised, which the caller writes every one of before anything
  // reads them; or cuts at the end.
  void Set_Length_For_Overwrite(std::uint32_t New_Length);
  // Empties the image and gives its memory back.
  void Clear() { TStored_Bytes().swap(Bytes); }
  // Makes room for New_Capacity bytes without changing the length, so that later growth up to
  // it moves nothing.
  void Reserve(std::uint32_t New_Capacity);

  [[nodiscard]] std::uint8_t& operator[](std::uint32_t Offset) { return Bytes[Offset]; }
  [[nodiscard]] std::uint8_t operator[](std::uint32_t Offset) const { return Bytes[Offset]; }
  [[nodiscard]] std::uint8_t* Data() { return Bytes.data(); }
  [[nodiscard]] const std::uint8_t* Data() const { return Bytes.data(); }

  // A copy of the stored bytes, for comparing them with plain vectors.
  [[nodiscard]] std::vector<std::uint8_t> Stored_Bytes() const { return {Bytes.begin(), Bytes.end()}; }

  friend bool operator==(const TFlexible_Byte_Array&, const TFlexible_Byte_Array&) = default;

private:
  // Room for New_Length bytes: none moved when there is room, else the bytes held copied once into
  // storage that grows as a vector grows (at least doubling).
  void Room_For(std::size_t New_Length);
  // Holds Count bytes copied from From, which lie outside this array's storage, in place of its own.
  void Assign(const std::uint8_t* From, std::size_t Count);

  TStored_Bytes Bytes;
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
// From 8 to 32 bytes, a block name's usual length, the copy is inline, where a call would cost
// more than the copy: four words that may overlap, all read before any is written, so that the
// copy in place holds too.
inline void Xor_Copy_Bytes(const void* From, void* To, std::size_t Count, std::uint8_t Xor_Key)
{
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

// XORs every stored byte of the image with the scramble byte, in place.
void Xor_Bytes(TFlexible_Byte_Array& Image, std::uint8_t Xor_Key);
