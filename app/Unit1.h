// TForm1: the application's only window. The list of entry titles on the left, a
// page control with the entry view, the edit tab and the settings tab on the right.
// The controls, their layout and the window's scale are its frame's (Form1Frame.h);
// here are the book, the settings, start-up and close, and the event handlers.
#pragma once

#include <QTimer>

#include <functional>
#include <future>
#include <memory>

#include "app/Form1Frame.h"
#include "app/SearchFold.h"
#include "app/SecretClipboard.h"
#include "app/SecretCopy.h"
#include "app/StartupLoad.h"
#include "core/AccountCore.h"
#include "core/DeleteUndo.h"
#include "core/EntryFilter.h"
#include "settings/ExIniFile.h"

class QMenu;
class TQtWindowLink;

class TForm1 : public TForm1Frame, private IBookObserver {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  // The window, taking over key files and vault from a load begun at program entry.
  explicit TForm1(std::future<TStartupLoad> early, QWidget* parent = nullptr);
  ~TForm1() override;

  // Non-visual components.
  settings::TExIniFile ExIniFile1;
  TSecretClipboard Clipboard;
  // The edits' own copies (keys and context menus) through Clipboard.
  TSecretCopy EditCopies{Clipboard};
  // The book, the line buffer, the cipher and the files.
  TAccountCore* Core() const { return FCore.get(); }

  // Event handlers.
  void FormCreate();
  void ListBox1Click();
  bool ListBox1DragOver(QObject* Source);
  void ListBox1DragDrop(QObject* Source, const QPoint& Point);
  void CopyIDBtnClick();
  void CopyPassBtnClick();
  void CopyNote1BtnClick();
  void CopyNote2BtnClick();
  void GoURLBtnClick();
  void AddBtnClick();
  void DelBtnClick();
  void EditBtnClick();
  void SaveBtnClick();
  void SpinButton1DownClick();
  void SpinButton1UpClick();
  void MaskCheckClick();
  void TopCheckClick();
  void TrackBar1Change();
  void ScaleComboBoxChange();
  void ImportBtnClick();
  void ExportBtnClick();
  // The filter field's text changed: the list shows the entries found, the first one
  // selected and shown.
  void FilterEditChange();
  void GenPassBtnClick();

  void LoadSettings();
  void SaveSettings();

  // The Pass edit's context menu: the edit's own commands and "パスワードを生成",
  // which puts a new password (GeneratePassEdit) into the edit. The caller owns it.
  QMenu* MakePassEditMenu();
  void GeneratePassEdit();
  // The list's keys Ctrl+B and Ctrl+C: the selected entry's ID or password to the
  // (secret) clipboard.
  void CopySelectedID();
  void CopySelectedPass();
  // Ctrl+Z outside the edits: the last entry deleted since the last save comes back.
  void UndoDelete();

  // The book index of the selected list item, -1 when nothing is selected. While a
  // filter is on, list rows and book indexes differ: every command goes through this.
  int SelectedIndex() const;
  // A short note in the status line at the foot of the pages, gone after a few seconds.
  void ShowStatus(const QString& text);

  // How long a status note stays.
  static constexpr int kStatusMilliseconds = 6000;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // IBookObserver: the list mirrors the book, through the filter (Form1List.cpp).
  void EntryAdded(int index, const std::u16string& title) override;
  void EntryDeleted(int index) override;
  void EntryMoved(int from, int to) override;
  void BookCleared() override;
  void EntryReplaced(int index) override;
  // The list anew from the book and the filter, with the entry of book index `select`
  // selected if it is shown (no click event).
  void RefillList(int select);
  void SelectIndex(int index);
  // After every change of the book: the title's mark of unsaved changes and the count
  // of entries found.
  void BookChanged();
  void UpdateFilterCount();
  // The views of the first tab: an entry's values, or nothing.
  void ShowViews(const TIDRec& e);
  void ClearViews();
  // The Pass edit shows a new password once, also while Mask is on, until it loses the
  // focus.
  void ShowPassOnce();
  void MaskPassAgain();
  QString CopiedStatus(const QString& what) const;

  void Create(std::future<TStartupLoad> early);
  void TakeOver(TStartupLoad load);
  void ConnectHandlers();
  void ConnectKeys();
  TAccountCore& Book();
  TIDRec EntryFromEdits() const;
  void ClearEdits();
  void FormClose(QCloseEvent* event);
  // Every command that writes the vault file goes through here: `write` is a command of
  // the core that ends with its save. When another program changed the file since it
  // was loaded or saved, asks whether to reload it, overwrite it or leave it; overwrite
  // replaces the file only while it is still the one asked about, else it asks again.
  // Returns whether the book was written; errors are raised as the core raises them.
  bool WriteVault(const std::function<void(TSaveMode)>& write);
  // Runs `step` of the core with the window kept painting while it waits for a lock.
  void WhileLocked(const std::function<void()>& step);
  // The key files at start (LoadKeys), begun with the error `first` of an earlier try
  // when given. While another program keeps the lock so that the first start's key
  // pair cannot be made, says so and offers to try again. True when the keys are
  // loaded; false when the user gave up (the start-up ends there, without keys, and
  // saving is refused). Other errors are raised.
  bool LoadKeysOrRetry(std::exception_ptr first);

  std::unique_ptr<TAccountCore> FCore;
  std::unique_ptr<TQtWindowLink> FWindowLink;
  bool FClosing = false;
  bool FWaiting = false;  // in WhileLocked: the events handled meanwhile must not close it
  TEntryFilter FFilter{SearchFold};
  TDeleteUndo FUndo;
  QTimer FStatusTimer;
  bool FPassShownOnce = false;
};

// Strings between the book (UTF-16) and the controls.
QString QStringFromU16(const std::u16string& s);
std::u16string U16FromQString(const QString& s);
