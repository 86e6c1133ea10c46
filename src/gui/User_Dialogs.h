#pragma once

#include "challenge/TMF_Block_Group_Edit.h"

#include <QString>

#include <memory>
#include <optional>

class QDialog;
class QWidget;

// The icon a message box shows.
enum class TUser_Box_Icon
{
  Error,
  Warning,
  Question
};

// Every file dialog and message box of the main window goes through this interface, so that the
// window can be driven without a person: the program uses the Qt implementation, tests a scripted
// one that records what was shown and answers as told. Every call is modal and returns once the
// person has answered.
class TUser_Dialogs
{
public:
  virtual ~TUser_Dialogs() = default;

  // The open-file dialog, starting in Start_Folder; the typed name need not exist. Empty on cancel.
  [[nodiscard]] virtual QString Ask_Open_File_Name(QWidget* Parent, const QString& Start_Folder,
                                                   const QString& Filter) = 0;
  // The save-file dialog with File_Name filled in; it asks no overwrite question of its own
  // (the caller does). Empty on cancel.
  [[nodiscard]] virtual QString Ask_Save_File_Name(QWidget* Parent, const QString& File_Name,
                                                   const QString& Filter) = 0;

  // The open-file dialog of Compare With: Offered_File selected in its folder, or, when it is empty,
  // Start_Folder shown; only an existing file can be chosen. Empty on cancel. By default the
  // open-file dialog in Offered_File's folder (or Start_Folder), for dialogs that offer no file.
  [[nodiscard]] virtual QString Ask_Compare_File_Name(QWidget* Parent, const QString& Offered_File,
                                                      const QString& Start_Folder, const QString& Filter);

  // A message box with an OK button.
  virtual void Show_Message(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) = 0;
  // Yes and No buttons: true only for Yes; any other answer (No, closing the box) is No.
  [[nodiscard]] virtual bool Ask_Yes_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                                        const QString& Text) = 0;
  // Yes and No buttons with No the default, for a question whose Yes loses something: true only for Yes.
  [[nodiscard]] virtual bool Ask_Yes_No_Default_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                                                   const QString& Text) = 0;
  // OK and Cancel buttons: true only for OK.
  [[nodiscard]] virtual bool Ask_Ok_Cancel(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                                           const QString& Text) = 0;

  // Asks for a step of blocks, X, height and Y, each -255 to 255, starting from Start: the step
  // given, or nothing on cancel. Caption names the edit ("Move Selection").
  [[nodiscard]] virtual std::optional<TTMF_Block_Step> Ask_Block_Step(QWidget* Parent, const QString& Caption,
                                                                     TTMF_Block_Step Start) = 0;

  // Shows a dialog modally and returns when it closes.
  virtual void Show_Modal(QDialog* Dialog) = 0;
};

// The real dialogs: Qt's file dialogs and message boxes, each box centred on the screen.
[[nodiscard]] std::unique_ptr<TUser_Dialogs> Make_Qt_User_Dialogs();
