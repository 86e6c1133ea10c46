#include "game/TMF_Base_Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace
{

const QString Game_Folder_Name = QStringLiteral("TrackMania");

// The documents folders of the Wine prefix the game runs in, most likely first: the prefix is
// $WINEPREFIX, else ~/.wine; the user is $USER first, then every other user folder in name order;
// each has "Documents" (recent Wine) or "My Documents" (older prefixes).
QStringList Wine_Documents_Folders()
{
  QString Prefix = qEnvironmentVariable("WINEPREFIX");
  if (Prefix.isEmpty())
    Prefix = QDir::homePath() + QStringLiteral("/.wine");
  const QDir Users(Prefix + QStringLiteral("/drive_c/users"));

  QStringList User_Names;
  const QString Own_User = qEnvironmentVariable("USER");
  if (!Own_User.isEmpty() && !Own_User.contains(u'/') && Own_User != QStringLiteral("..") && Own_User != u'.')
    User_Names.append(Own_User);
  for (const QString& Name : Users.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
  {
    if (Name != Own_User)
      User_Names.append(Name);
  }

  QStringList Folders;
  for (const QString& Name : User_Names)
  {
    Folders.append(Users.filePath(Name + QStringLiteral("/Documents")));
    Folders.append(Users.filePath(Name + QStringLiteral("/My Documents")));
  }
  return Folders;
}

}

QString Get_TrackMania_Folder()
{
  QStringList Documents_Folders = Wine_Documents_Folders();
  const QString Desktop_Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!Desktop_Documents.isEmpty())
    Documents_Folders.append(Desktop_Documents);

  for (const QString& Documents : Documents_Folders)
  {
    const QString Candidate = QDir::cleanPath(Documents + u'/' + Game_Folder_Name);
    if (QFileInfo(Candidate).isDir())
      return Candidate;
  }
  return QDir::currentPath();
}
