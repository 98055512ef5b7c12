// TForm1: the application's only window. The list of entry titles on the left, a
// page control with the entry view, the edit tab and the settings tab on the right.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/Controls.h"
#include "app/DesignLayout.h"
#include "app/SecretClipboard.h"
#include "app/SecretCopy.h"
#include "app/StartupLoad.h"
#include "core/AccountCore.h"
#include "settings/ExIniFile.h"

class QMenu;
class TQtWindowLink;

class TForm1 : public QWidget, private IBookObserver {
  Q_OBJECT
 public:
  // How much of the window to make: everything (the program), or only the controls
  // without FormCreate's work (the bare window that start-up times are measured against).
  enum class TCreateMode { Full, ControlsOnly };
  explicit TForm1(TCreateMode mode = TCreateMode::Full, QWidget* parent = nullptr);
  // The full window, taking over key files and vault from a load begun at program entry.
  explicit TForm1(std::future<TStartupLoad> early, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls.
  TListBox* ListBox1;
  TSplitter* Splitter1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;
  // TabSheet1
  QLabel* TitleLabel;
  QLabel* Label1;
  QLineEdit* IDView;
  QPushButton* CopyIDBtn;
  QLabel* Label2;
  QLineEdit* PassView;
  QPushButton* CopyPassBtn;
  QLabel* Label4;
  QLineEdit* Note1View;
  QPushButton* CopyNote1Btn;
  QLabel* Label5;
  QLineEdit* Note2View;
  QPushButton* CopyNote2Btn;
  QLabel* Label3;
  QLineEdit* URLView;
  QPushButton* GoURLBtn;
  // TabSheet2
  QLabel* Label6;
  QLineEdit* TitleEdit;
  QLabel* Label12;
  QLineEdit* IDEdit;
  QLabel* Label8;
  QLineEdit* PassEdit;
  QLabel* Label10;
  QLineEdit* Note1Edit;
  QLabel* Label11;
  QLineEdit* Note2Edit;
  QLabel* Label9;
  QLineEdit* URLEdit;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QPushButton* EditBtn;
  QPushButton* SaveBtn;
  QLabel* Label13;
  TSpinButton* SpinButton1;
  // TabSheet3
  QCheckBox* MaskCheck;
  QCheckBox* TopCheck;
  QPushButton* ImportBtn;
  QPushButton* ExportBtn;
  QLabel* Label14;
  QSlider* TrackBar1;
  QLabel* Label15;
  QComboBox* ScaleComboBox;

  // Non-visual components.
  settings::TExIniFile ExIniFile1;
  TSecretClipboard Clipboard;
  // The edits' own copies (keys and context menus) through Clipboard.
  TSecretCopy EditCopies{Clipboard};
  // The book, the line buffer, the cipher and the files; empty in ControlsOnly mode.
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

  // The window's current pixels per inch (96 as designed), the list's width in
  // pixels and its font size in points.
  int PixelsPerInch() const { return FPixelsPerInch; }
  int ListBox1Width() const { return FListWidth; }
  void SetListBox1Width(int width);
  int ListBox1FontSize() const { return FListFontSize; }
  void SetListBox1FontSize(int points);
  // Rescales the window to `pixelsPerInch`: positions, sizes, fonts and client area
  // by new / current.
  void ScaleTo(int pixelsPerInch);
  // The designed client area at the current pixels per inch.
  QSize DesignClientSize() const;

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

  // Whether a URL opens without asking: web and mail addresses, and bare host names
  // (read as web addresses). Returns the address to open; `ask` tells whether to confirm.
  static QUrl UrlForGo(const QString& text, bool& ask);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // IBookObserver: the list mirrors the book.
  void EntryAdded(int index, const std::u16string& title) override;
  void EntryDeleted(int index) override;
  void EntryMoved(int from, int to) override;
  void BookCleared() override;

  void Create(TCreateMode mode, std::future<TStartupLoad> early);
  void TakeOver(TStartupLoad load);
  void CreateControls();
  void ConnectHandlers();
  void ConnectKeys();
  void ApplyFonts();
  void UpdateMinimumSize();
  void Relayout();
  TAccountCore& Book();
  TIDRec EntryFromEdits() const;
  void ClearEdits();
  void FormClose(QCloseEvent* event);
  // Every command that writes the vault file goes through here: `write` is a command of
  // the core that ends with its save. When another program changed the file since it
  // was loaded or saved, asks whether to reload it, overwrite it or leave it. Returns
  // whether the book was written; errors are raised as the core raises them.
  bool WriteVault(const std::function<void(TSaveMode)>& write);
  void RememberNormalGeometry();

  friend class TQtWindowLink;
  static constexpr int kPageControlDesignWidth = 237;

  std::unique_ptr<TAccountCore> FCore;
  std::unique_ptr<TQtWindowLink> FWindowLink;
  TDesignLayout FLayout1{kPageControlDesignWidth};
  TDesignLayout FLayout2{kPageControlDesignWidth};
  TDesignLayout FLayout3{kPageControlDesignWidth};
  int FPixelsPerInch = 96;
  int FListWidth = 170;
  int FListFontSize = 8;
  QRect FNormalGeometry;
  bool FClosing = false;
};

// Strings between the book (UTF-16) and the controls.
QString QStringFromU16(const std::u16string& s);
std::u16string U16FromQString(const QString& s);
