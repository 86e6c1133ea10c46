// The floor of a whole korvane-gbx blocks run on a game's map: read the file, decompress its body with
// liblzo2 and write the plain body to standard output. Nothing less can list a compressed map's
// blocks, so bench/blocks-command.sh measures korvane-gbx against it.
//   lzo_cat FILE.Challenge.Gbx > /dev/null
#include <lzo/lzo1x.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::uint32_t Cardinal_At(const std::vector<std::uint8_t>& Bytes, std::size_t Offset)
{
  return std::uint32_t{Bytes[Offset]} | std::uint32_t{Bytes[Offset + 1]} << 8 | std::uint32_t{Bytes[Offset + 2]} << 16 |
         std::uint32_t{Bytes[Offset + 3]} << 24;
}
}

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count != 2 || lzo_init() != LZO_E_OK)
  {
    std::fprintf(stderr, "usage: lzo_cat FILE\n");
    return 2;
  }
  std::ifstream File(Arguments[1], std::ios::binary);
  const std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  if (Bytes.size() < 17 || Bytes.size() < 33 + std::size_t{Cardinal_At(Bytes, 13)})
    return 1;
  // The header's layout: user data of V bytes at 17, two node counts, then the two body sizes.
  const std::size_t Data_Offset = 33 + std::size_t{Cardinal_At(Bytes, 13)};
  const std::uint32_t Uncompressed_Size = Cardinal_At(Bytes, Data_Offset - 8);
  std::vector<std::uint8_t> Body(Uncompressed_Size);
  lzo_uint Length = Body.size();
  if (lzo1x_decompress_safe(Bytes.data() + Data_Offset, Bytes.size() - Data_Offset, Body.data(), &Length, nullptr) !=
      LZO_E_OK)
    return 1;
  return std::fwrite(Body.data(), 1, Length, stdout) == Length ? 0 : 1;
}
