#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder for one test, removed with everything in it when
// it goes. Throws std::runtime_error when none can be made.
class TTemporary_Folder
{
public:
  TTemporary_Folder();
  TTemporary_Folder(const TTemporary_Folder&) = delete;
  TTemporary_Folder& operator=(const TTemporary_Folder&) = delete;
  ~TTemporary_Folder();

  [[nodiscard]] const std::filesystem::path& Root() const { return Folder; }
  // The path of Name in the folder.
  [[nodiscard]] std::string Path(const std::string& Name) const { return (Folder / Name).string(); }
  // The names in the folder, hidden ones included, sorted.
  [[nodiscard]] std::vector<std::string> Names() const;

private:
  std::filesystem::path Folder;
};
