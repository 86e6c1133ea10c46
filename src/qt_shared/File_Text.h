#pragma once

#include <QString>

#include <string>
#include <string_view>

// Conversions between the window's texts and the bytes of files and paths. Texts inside a
// challenge and its name lists are bytes, one Latin-1 character each; paths are in the system's
// file-name encoding.

[[nodiscard]] QString From_File_Bytes(std::string_view Bytes);
// Every character becomes one byte; a character outside Latin-1 becomes '?'.
[[nodiscard]] std::string To_File_Bytes(const QString& Text);

[[nodiscard]] std::string Local_Path(const QString& Path);
[[nodiscard]] QString From_Local_Path(const std::string& Path);

// The folder part of a path, ending with its separator.
[[nodiscard]] QString Folder_Part(const QString& Path);
