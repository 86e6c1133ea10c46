#include "Korvane_Version.h"

#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>

// The editor's program as a shell starts it: what its command line asks that needs no window is
// answered without a display, and a file named with bytes that are no UTF-8 opens.
class TKorvane_Command_Line_Test : public QObject
{
  Q_OBJECT

private slots:
  void Answers_Without_A_Display_data()
  {
    QTest::addColumn<QString>("Option");
    QTest::addColumn<QString>("Output_Start");
    const QString Version = QStringLiteral("korvane-light ") + QString::fromLatin1(Korvane_Version) + u'\n';
    const QString Usage = QStringLiteral("Usage: " KORVANE_PATH " [options] [FILE]\n");
    QTest::newRow("--version") << QStringLiteral("--version") << Version;
    QTest::newRow("-v") << QStringLiteral("-v") << Version;
    QTest::newRow("--help") << QStringLiteral("--help") << Usage;
    QTest::newRow("-h") << QStringLiteral("-h") << Usage;
  }

  // Over ssh or in a package's scripts: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
  void Answers_Without_A_Display()
  {
    QFETCH(QString, Option);
    QFETCH(QString, Output_Start);
    QProcess Process;
    Process.setProcessEnvironment(Without_Display());
    Process.start(QStringLiteral(KORVANE_PATH), {Option});
    QVERIFY(Process.waitForFinished(30000));
    const QString Err = QString::fromUtf8(Process.readAllStandardError());
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Process.exitCode(), 0);
    const QString Out = QString::fromUtf8(Process.readAllStandardOutput());
    QVERIFY2(Out.startsWith(Output_Start), qPrintable(Out));
    if (Option.contains(u'h'))
      QVERIFY2(Out.contains(QStringLiteral("\n  -v, --version ")) && Out.contains(QStringLiteral("\n  FILE ")),
               qPrintable(Out));
    else
      QCOMPARE(Out, Output_Start);
    QCOMPARE(Err, QString());
  }

  // The version that never reaches its reader is a failure, as korvane-gbx reports it.
  void A_Version_That_Cannot_Be_Written_Fails()
  {
    QProcess Process;
    Process.setProcessEnvironment(Without_Display());
    Process.setStandardOutputFile(QStringLiteral("/dev/full"));
    Process.start(QStringLiteral(KORVANE_PATH), {QStringLiteral("--version")});
    QVERIFY(Process.waitForFinished(30000));
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Process.exitCode(), 1);
  }

  // `korvane "$(printf 'Caf\351.Challenge.Gbx')"`: the window opens the map (and looks up its name
  // list, which it logs), offscreen; the name keeps its byte, so no error box waits instead.
  void Opens_A_File_Named_In_Latin_1()
  {
    QTemporaryDir Folder;
    QVERIFY(Folder.isValid());
    const std::string File = Folder.path().toStdString() + "/Caf\xE9.Challenge.Gbx";
    Write_File_Bytes(File, Game_Map_Challenge().Plain_File());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvane.namelists.info=true"));
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.setWorkingDirectory(Folder.path());
    Process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'Caf\\351.Challenge.Gbx')\""),
                                            QStringLiteral(KORVANE_PATH)});
    QVERIFY(Process.waitForStarted(30000));
    QString Err;
    for (int Wait = 0; Wait < 300 && !Err.contains(QStringLiteral("block name list for Stadium")); ++Wait)
    {
      Process.waitForReadyRead(100);
      Err += QString::fromUtf8(Process.readAllStandardError());
    }
    Process.kill();
    Process.waitForFinished(30000);
    std::filesystem::remove(File);
    QVERIFY2(Err.contains(QStringLiteral("block name list for Stadium")), qPrintable(Err));
  }

private:
  static QProcessEnvironment Without_Display()
  {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      Environment.remove(QString::fromLatin1(Name));
    return Environment;
  }
};

QTEST_GUILESS_MAIN(TKorvane_Command_Line_Test)
#include "Korvane_Command_Line_Test.moc"
