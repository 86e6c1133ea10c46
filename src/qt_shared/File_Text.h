#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

class QUrl;

// Conversions between the window's texts and the bytes of files and paths. Texts inside a
// challenge and its name lists are bytes, one Latin-1 character each; paths are in the system's
// file-name encoding (UTF-8).

[[nodiscard]] QString From_File_Bytes(std::string_view Bytes);
// Every character becomes one byte; a character outside Latin-1 becomes '?'.
[[nodiscard]] std::string To_File_Bytes(const QString& Text);

// A path's bytes and its text, each the other's exact inverse. UTF-8 is decoded as Qt decodes file
// names (QFile::decodeName); a byte that is no part of a UTF-8 character, which Qt would turn into
// U+FFFD and lose, becomes the lone surrogate U+DC80 + (byte - 0x80) and comes back as that byte, so
// that a name such as "Caf\xE9.Challenge.Gbx" from an old archive opens.
[[nodiscard]] std::string Local_Path(const QString& Path);
[[nodiscard]] QString From_Local_Path(const std::string& Path);

// A program's command line, argv[0] first, as texts that Local_Path turns back into its bytes.
[[nodiscard]] QStringList From_Local_Arguments(int Argument_Count, const char* const* Arguments);

// The path of a local file's URL, from its bytes as the URL carries them (percent-encoded), as
// From_Local_Path gives it; empty for a URL that names no local file. A URL that Qt made of a text
// holding escaped bytes (QUrl::fromLocalFile) carries their UTF-8 instead, and gives other bytes.
[[nodiscard]] QString From_Local_Url(const QUrl& Url);

// A path as a message shows it: readable, on one line, with the bytes that are no UTF-8 escaped
// (Gbx_Readable_Name).
[[nodiscard]] QString Shown_Path(const QString& Path);

// The folder part of a path, ending with its separator.
[[nodiscard]] QString Folder_Part(const QString& Path);
