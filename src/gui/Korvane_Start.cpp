#include "gui/Korvane_Start.h"

#include "Korvane_Version.h"
#include "gui/About.h"
#include "gui/Main.h"
#include "qt_shared/File_Text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// The names --version tells; they need no application object.
void Name_Application()
{
  QCoreApplication::setApplicationName(QStringLiteral("korvane-light"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(Korvane_Version));
}

// The text on standard output, the bytes of the program's own name as it was started (File_Text);
// 0, or 1 when it cannot be written.
int Print(const QString& Text)
{
  const std::string Bytes = Local_Path(Text);
  const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), stdout) == Bytes.size() && std::fflush(stdout) == 0;
  return Written ? 0 : 1;
}
}

void Korvane_Describe_Application()
{
  Name_Application();
  QApplication::setApplicationDisplayName(QStringLiteral("Korvane Light"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KorvaneLight"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvane.png")));
}

void Korvane_Describe_Command_Line(QCommandLineParser& Parser)
{
  Parser.setApplicationDescription(
    QApplication::translate("Korvane", "Editor of TrackMania Nations Forever and United Forever challenge files."));
  Parser.addHelpOption();
  Parser.addVersionOption();
  Parser.addPositionalArgument(QStringLiteral("FILE"),
                               QApplication::translate("Korvane", "A challenge (*.Challenge.Gbx) to open at start."),
                               QStringLiteral("[FILE]"));
}

std::optional<int> Korvane_Answer_Without_Window(const QStringList& Arguments)
{
  Name_Application();
  QCommandLineParser Parser;
  Korvane_Describe_Command_Line(Parser);
  if (!Parser.parse(Arguments))
    return std::nullopt;
  // In the order Qt's own handling takes them.
  if (Parser.isSet(QStringLiteral("version")))
    return Print(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
  if (Parser.isSet(QStringLiteral("help")))
  {
    // Without an application object Qt cannot name the program in the usage line; it is named as
    // Qt's own help names it, by the command that started it.
    QString Help = Parser.helpText();
    Help.replace(QStringLiteral("<executable_name>"), Arguments.value(0, QStringLiteral("korvane")));
    return Print(Help);
  }
  return std::nullopt;
}

QString Korvane_File_Argument(const QCommandLineParser& Parser)
{
  const QStringList Files = Parser.positionalArguments();
  // One map is open at a time: a second name is ignored, as a file manager may pass several.
  if (Files.isEmpty())
    return QString();
  // Made absolute as texts: QFileInfo would take the name through Qt's own file-name encoding and
  // lose the bytes of a name that is not UTF-8.
  const QString& File = Files.constFirst();
  if (QDir::isAbsolutePath(File))
    return QDir::cleanPath(File);
  return QDir::cleanPath(From_Local_Path(std::filesystem::current_path().string()) + u'/' + File);
}

void Korvane_Show_Window(TMainForm& Window, TAboutBox& About, const QCommandLineParser& Parser)
{
  MainForm = &Window;
  AboutBox = &About;
  Window.show();
  if (const QString File = Korvane_File_Argument(Parser); !File.isEmpty())
    Window.Open_Named_File(File);
}
