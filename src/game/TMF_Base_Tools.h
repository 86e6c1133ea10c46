#pragma once

#include <QString>

// The game's folder "TrackMania" in the user's documents folder: first the documents folder of the Wine
// prefix ($WINEPREFIX, else ~/.wine), then the desktop's documents folder; else the current directory.
// No trailing separator (except the root "/"); never fails.
[[nodiscard]] QString Get_TrackMania_Folder();
