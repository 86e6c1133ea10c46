/*
 * Checks which folder Get_TrackMania_Folder returns for different layouts of Wine prefixes and
 * documents folders. Each data row names the folders to make, two settings and the expected
 * answer; the test builds them under a temporary home, points the environment and the current
 * directory there, and compares. Since that changes the state of the whole process, init() saves
 * it and cleanup() puts it back around every row.
 */
#include "game/TMF_Base_Tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TTMF_Base_Tools_Test : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void Game_Folder_data();
  void Game_Folder();

private:
  // A null array means the variable was unset, which is not the same as set but empty.
  QByteArray Saved_Home, Saved_Prefix, Saved_User, Saved_Config;
  QString Saved_Current;
};

void TTMF_Base_Tools_Test::init()
{
  Saved_Home = qgetenv("HOME");
  Saved_Prefix = qgetenv("WINEPREFIX");
  Saved_User = qgetenv("USER");
  Saved_Config = qgetenv("XDG_CONFIG_HOME");
  Saved_Current = QDir::currentPath();
}

// The restoring is done here and not at the end of the test, because a failed QVERIFY or QCOMPARE
// returns from the test function at once, while Qt Test still calls cleanup().
void TTMF_Base_Tools_Test::cleanup()
{
  const auto Restore = [](const char* Name, const QByteArray& Value)
  {
    if (Value.isNull())
      qunsetenv(Name);
    else
      qputenv(Name, Value);
  };
  Restore("HOME", Saved_Home);
  Restore("WINEPREFIX", Saved_Prefix);
  Restore("USER", Saved_User);
  Restore("XDG_CONFIG_HOME", Saved_Config);
  QDir::setCurrent(Saved_Current);
}

void TTMF_Base_Tools_Test::Game_Folder_data()
{
  // Folders are made under a fake home; "~" in a row stands for it, "." for the current directory.
  QTest::addColumn<QStringList>("Folders");
  QTest::addColumn<QString>("Wine_Prefix");
  QTest::addColumn<QString>("Documents_Setting");
  QTest::addColumn<QString>("Expected");

  const QString Default_Wine = QStringLiteral("~/.wine/drive_c/users/");
  QTest::newRow("default prefix, own user, Documents")
    << QStringList{Default_Wine + QStringLiteral("player/Documents/TrackMania/Tracks")} << QString() << QString()
    << Default_Wine + QStringLiteral("player/Documents/TrackMania");
  QTest::newRow("older prefix, My Documents")
    << QStringList{Default_Wine + QStringLiteral("player/My Documents/TrackMania")} << QString() << QString()
    << Default_Wine + QStringLiteral("player/My Documents/TrackMania");
  // Both folders exist, so the row fails if the default prefix is looked at first.
  QTest::newRow("WINEPREFIX wins over ~/.wine")
    << QStringList{Default_Wine + QStringLiteral("player/Documents/TrackMania"),
                   QStringLiteral("~/games/tmf/drive_c/users/player/Documents/TrackMania")}
    << QStringLiteral("~/games/tmf") << QString()
    << QStringLiteral("~/games/tmf/drive_c/users/player/Documents/TrackMania");
  // "aaron" sorts before "player", so taking the first user folder by name would give the wrong
  // answer.
  QTest::newRow("own user before the others")
    << QStringList{Default_Wine + QStringLiteral("aaron/Documents/TrackMania"),
                   Default_Wine + QStringLiteral("player/Documents/TrackMania")}
    << QString() << QString() << Default_Wine + QStringLiteral("player/Documents/TrackMania");
  QTest::newRow("another user of the prefix")
    << QStringList{Default_Wine + QStringLiteral("player/Documents"), Default_Wine + QStringLiteral("steam/Documents/TrackMania")}
    << QString() << QString() << Default_Wine + QStringLiteral("steam/Documents/TrackMania");
  QTest::newRow("Wine before the desktop's documents")
    << QStringList{Default_Wine + QStringLiteral("player/Documents/TrackMania"), QStringLiteral("~/Documents/TrackMania")}
    << QString() << QString() << Default_Wine + QStringLiteral("player/Documents/TrackMania");
  QTest::newRow("desktop's default documents")
    << QStringList{QStringLiteral("~/Documents/TrackMania")} << QString() << QString()
    << QStringLiteral("~/Documents/TrackMania");
  // The setting is written to user-dirs.dirs as it stands, with $HOME unexpanded. The default
  // folder exists too, so finding it instead fails the row.
  QTest::newRow("desktop's documents moved by user-dirs")
    << QStringList{QStringLiteral("~/Documents/TrackMania"), QStringLiteral("~/Papers/TrackMania")} << QString()
    << QStringLiteral("$HOME/Papers") << QStringLiteral("~/Papers/TrackMania");
  QTest::newRow("no game folder anywhere")
    << QStringList{Default_Wine + QStringLiteral("player/Documents"), QStringLiteral("~/Documents")} << QString()
    << QString() << QStringLiteral(".");
  QTest::newRow("a file named TrackMania is no folder")
    << QStringList{QStringLiteral("~/Documents")} << QString() << QString() << QStringLiteral(".");
  // With no folders listed, not even the fake home is made; only the working directory exists.
  QTest::newRow("WINEPREFIX that does not exist")
    << QStringList{} << QStringLiteral("~/nowhere") << QString() << QStringLiteral(".");
}

void TTMF_Base_Tools_Test::Game_Folder()
{
  QFETCH(QStringList, Folders);
  QFETCH(QString, Wine_Prefix);
  QFETCH(QString, Documents_Setting);
  QFETCH(QString, Expected);

  QTemporaryDir Root;
  const QString Home = Root.filePath(QStringLiteral("home"));
  const QString Current = Root.filePath(QStringLiteral("work"));
  // Replaces the first character, whatever it is, so a path passed here must begin with "~": with
  // a home of /tmp/x/home, "~/Documents" becomes /tmp/x/home/Documents.
  const auto In_Home = [&](QString Path) { return Path.replace(0, 1, Home); };
  QVERIFY(QDir().mkpath(Current));
  for (const QString& Folder : Folders)
    QVERIFY(QDir().mkpath(In_Home(Folder)));
  // The row is known by its name, so the two texts must stay equal. If they differed, no file
  // would be made and the row would still pass, having tested nothing new.
  if (QTest::currentDataTag() == QByteArrayLiteral("a file named TrackMania is no folder"))
  {
    QFile File(In_Home(QStringLiteral("~/Documents/TrackMania")));
    QVERIFY(File.open(QIODevice::WriteOnly));
  }

  qputenv("HOME", Home.toLocal8Bit());
  // The rows' own user folder is "player", whoever runs the test.
  qputenv("USER", "player");
  qputenv("XDG_CONFIG_HOME", (Home + QStringLiteral("/.config")).toLocal8Bit());
  // Unset and not left alone, so a prefix set on the machine running the test cannot decide the
  // result.
  if (Wine_Prefix.isEmpty())
    qunsetenv("WINEPREFIX");
  else
    qputenv("WINEPREFIX", In_Home(Wine_Prefix).toLocal8Bit());
  if (!Documents_Setting.isEmpty())
  {
    QVERIFY(QDir().mkpath(Home + QStringLiteral("/.config")));
    QFile Settings(Home + QStringLiteral("/.config/user-dirs.dirs"));
    QVERIFY(Settings.open(QIODevice::WriteOnly));
    Settings.write("XDG_DOCUMENTS_DIR=\"" + Documents_Setting.toLocal8Bit() + "\"\n");
  }
  QVERIFY(QDir::setCurrent(Current));

  const QString Found = Get_TrackMania_Folder();
  // The current directory is asked for again instead of using Current, as the system may report it
  // with symbolic links resolved.
  QCOMPARE(Found, Expected == u'.' ? QDir::currentPath() : In_Home(Expected));
  QVERIFY(!Found.endsWith(u'/'));
}

QTEST_GUILESS_MAIN(TTMF_Base_Tools_Test)
#include "TMF_Base_Tools_Test.moc"
