// write_fixture_map FILE: writes the fixture builder's game map (Game_Map_Challenge, compressed as
// the game saves it) to FILE, for the script tests that need a valid map and must not depend on the
// real maps. Exit 0 when written, 1 when it cannot be, 2 on a wrong command line.

#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <exception>
#include <iostream>

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count != 2)
  {
    std::cerr << "usage: write_fixture_map FILE\n";
    return 2;
  }
  try
  {
    Write_File_Bytes(Arguments[1], Game_Map_Challenge().Game_File());
  }
  catch (const std::exception& Error)
  {
    std::cerr << Error.what() << '\n';
    return 1;
  }
  return 0;
}
