#include "qt_shared/File_Text.h"

#include <QFile>
#include <QTest>
#include <QUrl>

#include <string>

// Paths as texts and back: every name keeps its bytes, the names that are not UTF-8 included, and a
// message shows each one readably.
class TFile_Text_Test : public QObject
{
  Q_OBJECT

private slots:
  void Every_Name_Keeps_Its_Bytes_data()
  {
    QTest::addColumn<QByteArray>("Bytes");
    QTest::newRow("ASCII") << QByteArray("/tmp/Track.Challenge.Gbx");
    QTest::newRow("UTF-8") << QByteArray("/tmp/Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\x81.Challenge.Gbx");
    QTest::newRow("Latin-1") << QByteArray("/tmp/Caf\xE9.Challenge.Gbx");
    QTest::newRow("Latin-1 folder and name") << QByteArray("/tmp/M\xFCll/Caf\xE9\xE9.Gbx");
    QTest::newRow("after a four-byte character") << QByteArray("\xF0\x9F\x8F\x81\xE9");
    QTest::newRow("a surrogate's UTF-8") << QByteArray("\xED\xA0\x80\xED\xB3\xA9");
    QTest::newRow("cut short") << QByteArray("Caf\xC3");
    QTest::newRow("lone continuations") << QByteArray("\x80\xBF\xFF");
    QTest::newRow("empty") << QByteArray();
  }

  void Every_Name_Keeps_Its_Bytes()
  {
    QFETCH(QByteArray, Bytes);
    const std::string Path = Bytes.toStdString();
    const QString Text = From_Local_Path(Path);
    QCOMPARE(QByteArray::fromStdString(Local_Path(Text)), Bytes);
    // Valid UTF-8 reads as Qt reads file names.
    if (QFile::encodeName(QFile::decodeName(Bytes)) == Bytes)
      QCOMPARE(Text, QFile::decodeName(Bytes));
    // The text of a name that is not UTF-8 still stands apart from every other name's.
    else
      QVERIFY(Text != QFile::decodeName(Bytes));

    const char* const Arguments[] = {"korvane", Bytes.constData()};
    const QStringList Texts = From_Local_Arguments(2, Arguments);
    QCOMPARE(Texts.size(), 2);
    QCOMPARE(Texts[0], QStringLiteral("korvane"));
    QCOMPARE(QByteArray::fromStdString(Local_Path(Texts[1])), Bytes);
  }

  // A genuine character outside the Basic Multilingual Plane, written as a surrogate pair, is kept
  // as the character, never read as escaped bytes.
  void A_Surrogate_Pair_Is_A_Character()
  {
    const QString Flag = QString::fromUtf8("\xF0\x9F\x8F\x81");  // U+1F3C1, D83C DFC1
    QCOMPARE(Local_Path(Flag), std::string("\xF0\x9F\x8F\x81"));
    const QString Escape_Looking = QString(QChar(0xDBFF)) + QChar(0xDCE9);  // U+10FCE9
    QCOMPARE(Local_Path(Escape_Looking), std::string("\xF4\x8F\xB3\xA9"));
  }

  // A platform's file dialog hands the name over as a URL whose bytes are percent-encoded.
  void A_Dialogs_Url_Keeps_The_Bytes()
  {
    const QUrl Latin_1 = QUrl::fromEncoded("file:///tmp/Caf%E9.Challenge.Gbx");
    QCOMPARE(Local_Path(From_Local_Url(Latin_1)), std::string("/tmp/Caf\xE9.Challenge.Gbx"));
    const QString Utf_8 = QString::fromUtf8("/tmp/Caf\xC3\xA9 #1%.Challenge.Gbx");
    QCOMPARE(From_Local_Url(QUrl::fromLocalFile(Utf_8)), Utf_8);
    QCOMPARE(From_Local_Url(QUrl(QStringLiteral("https://example.org/Track.Challenge.Gbx"))), QString());
  }

  void A_Message_Shows_The_Name_Readably()
  {
    QCOMPARE(Shown_Path(From_Local_Path("/tmp/Caf\xE9.Challenge.Gbx")), QStringLiteral("/tmp/Caf\\xE9.Challenge.Gbx"));
    const QString Utf_8 = QString::fromUtf8("/tmp/Caf\xC3\xA9.Challenge.Gbx");
    QCOMPARE(Shown_Path(Utf_8), Utf_8);
    QCOMPARE(Shown_Path(From_Local_Path("/tmp/Line\nBreak.Gbx")), QStringLiteral("/tmp/Line\\nBreak.Gbx"));
  }
};

QTEST_GUILESS_MAIN(TFile_Text_Test)
#include "File_Text_Test.moc"
