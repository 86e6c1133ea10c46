/*
 * Makes a uniquely named folder for a test, lists its names, and deletes it with its contents on
 * destruction.
 */
#include "Temporary_Folder.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

TTemporary_Folder::TTemporary_Folder()
{
  // mkdtemp writes the unique name over the six X's in place, so the pattern is a string that can
  // be changed.
  std::string Pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  if (::mkdtemp(Pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder from " + Pattern);
  Folder = Pattern;
}

TTemporary_Folder::~TTemporary_Folder()
{
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

std::vector<std::string> TTemporary_Folder::Names() const
{
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}
