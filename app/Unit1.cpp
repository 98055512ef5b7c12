#include "app/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QShortcut>
#include <QWindow>

#include "app/AppIcon.h"
#include "app/PasswordGenerator.h"
#include "app/QtLinks.h"
#include "app/Toolkit.h"

QString QStringFromU16(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string U16FromQString(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<size_t>(s.size()));
}

namespace {

// Gives the widgets the tab order in which they are listed.
void SetTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* const* w = widgets.begin();
  for (size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(w[i - 1], w[i]);
}

using toolkit::RunCommand;

// The password character of the masked fields: "x".
class TMaskStyle : public QProxyStyle {
 public:
  TMaskStyle() : QProxyStyle(nullptr) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return 'x';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QStyle* MaskStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new TMaskStyle;
    style->setParent(qApp);
  }
  return style;
}

// Pixels per inch of the items of ScaleComboBox.
constexpr int kScalePixelsPerInch[] = {96, 125, 144, 168, 192};

int MulDiv(int value, int numerator, int denominator) {
  const long long p = static_cast<long long>(value) * numerator;
  return static_cast<int>((p >= 0 ? p + denominator / 2 : p - denominator / 2) / denominator);
}

template <class T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = Make<QLabel>(parent, name);
  label->setText(caption);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = Make<QPushButton>(parent, name);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

QLineEdit* MakeView(QWidget* parent, const char* name) {
  auto* edit = Make<QLineEdit>(parent, name);
  edit->setReadOnly(true);
  return edit;
}

// Sets an edit's text showing its start: a long ID or URL shows how it begins, not
// how it ends (setText leaves the cursor, and so the view, at the end).
void SetStartShown(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

// The page control keeps room for the controls of its widest page (the copy buttons
// end at 217, the Go button at 216; a little less than its design width of 237, so
// that rounding at any scale never pushes the window over its designed size).
constexpr int kPageMinimumDesignWidth = 230;
// The list keeps at least this width (at 96 pixels per inch) when the bar is dragged.
constexpr int kListMinimumDesignWidth = 30;
// The lowest control of the pages ends here (the spin button of the edit tab).
constexpr int kPagesContentDesignHeight = 391;

}  // namespace

TForm1::TForm1(TCreateMode mode, QWidget* parent) : QWidget(parent) {
  Create(mode, {});
}

TForm1::TForm1(std::future<TStartupLoad> early, QWidget* parent) : QWidget(parent) {
  Create(TCreateMode::Full, std::move(early));
}

void TForm1::Create(TCreateMode mode, std::future<TStartupLoad> early) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("TOVEK"));
  setWindowIcon(toolkit::AppIcon());
  // Error boxes, start-up ones too, open over this window.
  toolkit::SetMainWindow(this);
  CreateControls();
  ConnectHandlers();
  ApplyFonts();
  // Designed position (the outer corner of the window frame: set before the window
  // exists, the position includes the frame) and client area.
  move(16, 0);
  resize(DesignClientSize());
  UpdateMinimumSize();
  FNormalGeometry = geometry();
  FWindowLink = std::make_unique<TQtWindowLink>(*this, [this] {
    return (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
               ? FNormalGeometry
               : geometry();
  });
  Relayout();
  if (mode != TCreateMode::Full) return;
  // A load begun early must be over before the settings file is read: both convert
  // text through the same code page converters.
  std::optional<TStartupLoad> load;
  if (early.valid()) RunCommand([&] { load = early.get(); });
  // ExIniFile1: the application's folder, no fence quoting, case-insensitive names,
  // every write reaching the file at once; the file is the executable's name + ".ini".
  RunCommand([&] {
    ExIniFile1.SetBaseDir(settings::bdApplication);
    ExIniFile1.SetFence(settings::fcNone);
    ExIniFile1.SetCaseSensitive(false);
    ExIniFile1.SetAutoUpdate(true);
    ExIniFile1.Loaded();
  });
  if (load) {
    TakeOver(std::move(*load));
    return;
  }
  FCore = std::make_unique<TAccountCore>();
  FCore->IDRec().SetObserver(this);
  FormCreate();
}

TForm1::~TForm1() {
  if (FCore) FCore->IDRec().SetObserver(nullptr);
}

void TForm1::CreateControls() {
  ListBox1 = Make<TListBox>(this, "ListBox1");
  Splitter1 = Make<TSplitter>(this, "Splitter1");
  PageControl1 = Make<QTabWidget>(this, "PageControl1");
  TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
  TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
  TabSheet3 = Make<QWidget>(nullptr, "TabSheet3");
  // "&&" shows the caption's "&" instead of taking it as the mnemonic marker.
  PageControl1->addTab(TabSheet1, QStringLiteral("ID && PASS"));
  PageControl1->addTab(TabSheet2, QStringLiteral("編集"));
  PageControl1->addTab(TabSheet3, QStringLiteral("設定"));
  PageControl1->setCurrentIndex(0);

  const QString copy = QStringLiteral("コピー");
  QWidget* t = TabSheet1;
  TitleLabel = Make<QLabel>(t, "TitleLabel");
  Label1 = MakeLabel(t, "Label1", QStringLiteral("ID"));
  IDView = MakeView(t, "IDView");
  CopyIDBtn = MakeButton(t, "CopyIDBtn", copy);
  Label2 = MakeLabel(t, "Label2", QStringLiteral("Pass"));
  PassView = MakeView(t, "PassView");
  CopyPassBtn = MakeButton(t, "CopyPassBtn", copy);
  Label4 = MakeLabel(t, "Label4", QStringLiteral("Note1"));
  Note1View = MakeView(t, "Note1View");
  CopyNote1Btn = MakeButton(t, "CopyNote1Btn", copy);
  Label5 = MakeLabel(t, "Label5", QStringLiteral("Note2"));
  Note2View = MakeView(t, "Note2View");
  CopyNote2Btn = MakeButton(t, "CopyNote2Btn", copy);
  Label3 = MakeLabel(t, "Label3", QStringLiteral("URL"));
  URLView = MakeView(t, "URLView");
  GoURLBtn = MakeButton(t, "GoURLBtn", QStringLiteral("Go"));
  GoURLBtn->setEnabled(true);

  const int stretch = akLeft | akTop | akRight;
  const int right = akTop | akRight;
  TDesignLayout& l1 = FLayout1;
  l1.AddAutoSize(TitleLabel, {16, 14});
  l1.AddAutoSize(Label1, {16, 43});
  l1.Add(IDView, {16, 62, 145, 21}, stretch);
  l1.Add(CopyIDBtn, {167, 60, 48, 25}, right);
  l1.AddAutoSize(Label2, {16, 89});
  l1.Add(PassView, {16, 108, 145, 21}, stretch);
  l1.Add(CopyPassBtn, {167, 106, 49, 25}, right);
  l1.AddAutoSize(Label4, {16, 135});
  l1.Add(Note1View, {16, 154, 145, 21}, stretch);
  l1.Add(CopyNote1Btn, {167, 152, 48, 25}, right);
  l1.AddAutoSize(Label5, {16, 181});
  l1.Add(Note2View, {16, 200, 145, 21}, stretch);
  l1.Add(CopyNote2Btn, {167, 198, 50, 25}, right);
  l1.AddAutoSize(Label3, {16, 227});
  l1.Add(URLView, {16, 246, 145, 21}, stretch);
  l1.Add(GoURLBtn, {167, 244, 49, 25}, right);
  SetTabOrder({IDView, PassView, URLView, Note1View, Note2View, GoURLBtn, CopyIDBtn, CopyPassBtn,
               CopyNote1Btn, CopyNote2Btn});

  t = TabSheet2;
  Label6 = MakeLabel(t, "Label6", QStringLiteral("Title"));
  TitleEdit = Make<QLineEdit>(t, "TitleEdit");
  Label12 = MakeLabel(t, "Label12", QStringLiteral("ID"));
  IDEdit = Make<QLineEdit>(t, "IDEdit");
  Label8 = MakeLabel(t, "Label8", QStringLiteral("Pass"));
  PassEdit = Make<QLineEdit>(t, "PassEdit");
  Label10 = MakeLabel(t, "Label10", QStringLiteral("Note1"));
  Note1Edit = Make<QLineEdit>(t, "Note1Edit");
  Label11 = MakeLabel(t, "Label11", QStringLiteral("Note2"));
  Note2Edit = Make<QLineEdit>(t, "Note2Edit");
  Label9 = MakeLabel(t, "Label9", QStringLiteral("URL"));
  URLEdit = Make<QLineEdit>(t, "URLEdit");
  AddBtn = MakeButton(t, "AddBtn", QStringLiteral("追加"));
  DelBtn = MakeButton(t, "DelBtn", QStringLiteral("削除"));
  EditBtn = MakeButton(t, "EditBtn", QStringLiteral("置換"));
  SaveBtn = MakeButton(t, "SaveBtn", QStringLiteral("保存"));
  Label13 = MakeLabel(t, "Label13", QStringLiteral("順番変更"));
  SpinButton1 = Make<TSpinButton>(t, "SpinButton1");

  TDesignLayout& l2 = FLayout2;
  l2.AddAutoSize(Label6, {15, 3});
  l2.Add(TitleEdit, {16, 22, 193, 21}, stretch);
  l2.AddAutoSize(Label12, {16, 49});
  l2.Add(IDEdit, {16, 68, 193, 21}, stretch);
  l2.AddAutoSize(Label8, {16, 95});
  l2.Add(PassEdit, {16, 114, 193, 21}, stretch);
  l2.AddAutoSize(Label10, {16, 141});
  l2.Add(Note1Edit, {16, 160, 193, 21}, stretch);
  l2.AddAutoSize(Label11, {16, 187});
  l2.Add(Note2Edit, {16, 206, 193, 21}, stretch);
  l2.AddAutoSize(Label9, {19, 233});
  l2.Add(URLEdit, {15, 252, 193, 21}, stretch);
  l2.Add(AddBtn, {16, 288, 49, 25});
  l2.Add(DelBtn, {71, 288, 40, 25});
  l2.Add(EditBtn, {16, 319, 49, 25});
  l2.Add(SaveBtn, {71, 319, 40, 25});
  l2.AddAutoSize(Label13, {16, 368});
  l2.Add(SpinButton1, {71, 350, 41, 41});
  SetTabOrder({SaveBtn, TitleEdit, IDEdit, PassEdit, URLEdit, Note1Edit, Note2Edit, AddBtn, DelBtn,
               EditBtn, SpinButton1});

  t = TabSheet3;
  MaskCheck = Make<QCheckBox>(t, "MaskCheck");
  MaskCheck->setText(QStringLiteral("Mask"));
  MaskCheck->setChecked(false);
  TopCheck = Make<QCheckBox>(t, "TopCheck");
  TopCheck->setText(QStringLiteral("TOP"));
  TopCheck->setChecked(false);
  ImportBtn = MakeButton(t, "ImportBtn", QStringLiteral("Import"));
  ExportBtn = MakeButton(t, "ExportBtn", QStringLiteral("Export"));
  Label14 = MakeLabel(t, "Label14", QStringLiteral("タイトルフォント"));
  TrackBar1 = Make<QSlider>(t, "TrackBar1");
  TrackBar1->setOrientation(Qt::Horizontal);
  TrackBar1->setRange(6, 20);
  TrackBar1->setValue(8);
  TrackBar1->setSingleStep(1);
  TrackBar1->setPageStep(2);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setTickInterval(1);
  Label15 = MakeLabel(t, "Label15", QStringLiteral("拡大縮小"));
  ScaleComboBox = Make<QComboBox>(t, "ScaleComboBox");
  ScaleComboBox->setEditable(true);
  ScaleComboBox->setInsertPolicy(QComboBox::NoInsert);
  ScaleComboBox->addItems({QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"),
                           QStringLiteral("175%"), QStringLiteral("200%")});
  ScaleComboBox->setCurrentIndex(-1);
  ScaleComboBox->setEditText(QStringLiteral("ScaleComboBox"));

  TDesignLayout& l3 = FLayout3;
  l3.Add(MaskCheck, {24, 16, 97, 17});
  l3.Add(TopCheck, {24, 48, 57, 17});
  l3.Add(ImportBtn, {24, 88, 75, 25});
  l3.Add(ExportBtn, {24, 119, 75, 25});
  l3.AddAutoSize(Label14, {24, 165});
  l3.Add(TrackBar1, {24, 184, 150, 41});
  l3.AddAutoSize(Label15, {24, 231});
  l3.Add(ScaleComboBox, {24, 256, 145, 21});
  SetTabOrder({MaskCheck, TopCheck, ImportBtn, ExportBtn, TrackBar1, ScaleComboBox});

  for (QLineEdit* e : {PassView, Note1View, Note2View, PassEdit, Note1Edit, Note2Edit})
    e->setStyle(MaskStyle());
}

void TForm1::ConnectHandlers() {
  ListBox1->OnClick = [this] { RunCommand([this] { ListBox1Click(); }); };
  ListBox1->OnDragOver = [this](QObject* source) { return ListBox1DragOver(source); };
  ListBox1->OnDragDrop = [this](QObject* source, const QPoint& point) {
    RunCommand([&] { ListBox1DragDrop(source, point); });
  };
  Splitter1->OnMoved = [this](int dx) { SetListBox1Width(FListWidth + dx); };
  auto on = [this](QAbstractButton* button, void (TForm1::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  };
  on(CopyIDBtn, &TForm1::CopyIDBtnClick);
  on(CopyPassBtn, &TForm1::CopyPassBtnClick);
  on(CopyNote1Btn, &TForm1::CopyNote1BtnClick);
  on(CopyNote2Btn, &TForm1::CopyNote2BtnClick);
  on(GoURLBtn, &TForm1::GoURLBtnClick);
  on(AddBtn, &TForm1::AddBtnClick);
  on(DelBtn, &TForm1::DelBtnClick);
  on(EditBtn, &TForm1::EditBtnClick);
  on(SaveBtn, &TForm1::SaveBtnClick);
  on(ImportBtn, &TForm1::ImportBtnClick);
  on(ExportBtn, &TForm1::ExportBtnClick);
  SpinButton1->OnUpClick = [this] { RunCommand([this] { SpinButton1UpClick(); }); };
  SpinButton1->OnDownClick = [this] { RunCommand([this] { SpinButton1DownClick(); }); };
  // A check box's click event runs whenever its tick changes, also from the program.
  connect(MaskCheck, &QCheckBox::toggled, this,
          [this] { RunCommand([this] { MaskCheckClick(); }); });
  connect(TopCheck, &QCheckBox::toggled, this, [this] { RunCommand([this] { TopCheckClick(); }); });
  connect(TrackBar1, &QSlider::valueChanged, this,
          [this] { RunCommand([this] { TrackBar1Change(); }); });
  // Only the user's choice raises the change event; selecting from the program does not.
  connect(ScaleComboBox, &QComboBox::activated, this,
          [this] { RunCommand([this] { ScaleComboBoxChange(); }); });
  ConnectKeys();
  for (QLineEdit* e : {IDView, PassView, Note1View, Note2View, URLView, TitleEdit, IDEdit, PassEdit,
                       Note1Edit, Note2Edit, URLEdit})
    EditCopies.Watch(e);
  // The Pass edit's menu: the edit's own commands and the password generator.
  disconnect(PassEdit, &QLineEdit::customContextMenuRequested, nullptr, nullptr);
  connect(PassEdit, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = MakePassEditMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(PassEdit->mapToGlobal(at));
  });
}

void TForm1::ConnectKeys() {
  auto key = [this](QWidget* owner, const QKeySequence& keys, Qt::ShortcutContext context,
                    std::function<void()> command) {
    auto* shortcut = new QShortcut(keys, owner);
    shortcut->setContext(context);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this,
            [command = std::move(command)] { RunCommand(command); });
  };
  // Ctrl+S anywhere in the window: 保存.
  key(this, QKeySequence::Save, Qt::WindowShortcut, [this] { SaveBtnClick(); });
  // In the list, on the selected entry (without one they do nothing).
  const auto selected = [this](void (TForm1::*command)()) {
    return [this, command] {
      if (ListBox1->ItemIndex() >= 0) (this->*command)();
    };
  };
  key(ListBox1, QKeySequence(Qt::CTRL | Qt::Key_B), Qt::WidgetShortcut,
      selected(&TForm1::CopySelectedID));
  key(ListBox1, QKeySequence(Qt::CTRL | Qt::Key_C), Qt::WidgetShortcut,
      selected(&TForm1::CopySelectedPass));
  key(ListBox1, QKeySequence(Qt::CTRL | Qt::Key_U), Qt::WidgetShortcut,
      selected(&TForm1::GoURLBtnClick));
  key(ListBox1, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, selected(&TForm1::DelBtnClick));
}

QMenu* TForm1::MakePassEditMenu() {
  QMenu* menu = EditCopies.MakeMenu(PassEdit);
  menu->addSeparator();
  QAction* generate = menu->addAction(QStringLiteral("パスワードを生成"));
  generate->setObjectName(QStringLiteral("GeneratePassword"));
  connect(generate, &QAction::triggered, this,
          [this] { RunCommand([this] { GeneratePassEdit(); }); });
  return menu;
}

void TForm1::GeneratePassEdit() {
  // Nothing is saved: the new password is in the edit until 追加, 置換 and 保存.
  SetStartShown(PassEdit, QStringFromU16(GeneratePassword()));
}

void TForm1::CopySelectedID() {
  Clipboard.SetText(QStringFromU16(Book().IDRec().GetEntry(ListBox1->ItemIndex()).ID));
}

void TForm1::CopySelectedPass() {
  Clipboard.SetText(QStringFromU16(Book().IDRec().GetEntry(ListBox1->ItemIndex()).Pass));
}

// ---- Start-up and shutdown -------------------------------------------------------

void TForm1::FormCreate() {
  // An error ends the remaining steps; the window still opens with the state reached.
  RunCommand([&] {
    Book().LoadKeys(TKeyMode::LoadOrGenerate);
    LoadSettings();
    Book().OpenBook();
    PageControl1->setCurrentWidget(TabSheet1);
  });
}

// FormCreate on top of a load begun early: the same steps, the same state reached and
// the same errors, in the same order.
void TForm1::TakeOver(TStartupLoad load) {
  FCore = std::move(load.Core);
  RunCommand([&] {
    if (!FCore) {
      // The book could not even be made: the start-up ends here with that error.
      FCore = std::make_unique<TAccountCore>();
      FCore->IDRec().SetObserver(this);
    }
    if (load.KeysError) std::rethrow_exception(load.KeysError);
    try {
      LoadSettings();
    } catch (...) {
      // The start-up ends before the vault: keep none of it, so that nothing partial
      // can be saved over it.
      FCore = std::make_unique<TAccountCore>();
      FCore->IDRec().SetObserver(this);
      FCore->LoadKeys(TKeyMode::LoadOrGenerate);
      throw;
    }
    // The entries read before any failing line are shown, as LoadEntries shows them.
    QStringList titles;
    titles.reserve(FCore->IDRec().EntryCount());
    for (const TIDRec& e : FCore->IDRec().Entries()) titles << QStringFromU16(e.Title);
    ListBox1->AddItems(titles);
    if (load.BookError) std::rethrow_exception(load.BookError);
    PageControl1->setCurrentWidget(TabSheet1);
  });
  if (FCore) FCore->IDRec().SetObserver(this);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FClosing) {
    event->accept();
    return;
  }
  FormClose(event);
}

void TForm1::FormClose(QCloseEvent* event) {
  if (FCore && FCore->Modified()) {
    // Saving is refused while the book is not whole: then it is not offered.
    const bool saveAllowed = FCore->KeysLoaded() && FCore->BookComplete();
    const QString question =
        saveAllowed ? QStringLiteral("保存されていない変更があります。閉じる前に保存しますか?")
                    : QStringLiteral(
                          "保存されていない変更があります。帳簿が完全には読み込まれて"
                          "いないため、保存はできません。変更を破棄して閉じますか?");
    switch (toolkit::AskSaveOnClose(this, question, saveAllowed)) {
      case toolkit::TCloseAnswer::Save: {
        // A save that fails, is refused or is not done keeps the window open.
        bool written = false;
        RunCommand([&] { written = WriteVault([&](TSaveMode m) { FCore->SaveVault(m); }); });
        if (!written) {
          event->ignore();
          return;
        }
        break;
      }
      case toolkit::TCloseAnswer::Discard:
        break;
      case toolkit::TCloseAnswer::Cancel:
        event->ignore();
        return;
    }
  }
  if (FCore) RunCommand([&] { SaveSettings(); });
  Clipboard.ClearIfOurs();
  FClosing = true;
  event->accept();
}

// ---- Settings ---------------------------------------------------------------------

void TForm1::LoadSettings() {
  ExIniFile1.ReadForm(u"Form", u"Info", *FWindowLink);
  const int scale = ExIniFile1.ReadInteger(u"Form", u"Scale", 0);
  if (scale != ScaleComboBox->currentIndex()) {
    if (scale >= 0 && scale < ScaleComboBox->count()) {
      ScaleComboBox->setCurrentIndex(scale);
    } else {
      ScaleComboBox->setCurrentIndex(-1);
      ScaleComboBox->setEditText(QString());
    }
  }
  // The list keeps room for the page control in the window as placed.
  SetListBox1Width(ExIniFile1.ReadInt(u"Items", u"size", 170));
  MaskCheck->setChecked(ExIniFile1.ReadBool(u"Mask", u"check", true));
  TopCheck->setChecked(ExIniFile1.ReadBool(u"Top", u"check", false));
  TrackBar1->setValue(ExIniFile1.ReadInt(u"Char", u"size", ListBox1FontSize()));
  SetListBox1FontSize(TrackBar1->value());
}

void TForm1::SaveSettings() {
  ExIniFile1.WriteForm(u"Form", u"Info", *FWindowLink);
  ExIniFile1.WriteInteger(u"Form", u"Scale", ScaleComboBox->currentIndex());
  ExIniFile1.WriteInt(u"Items", u"size", ListBox1Width());
  ExIniFile1.WriteBool(u"Mask", u"check", MaskCheck->isChecked());
  ExIniFile1.WriteBool(u"Top", u"check", TopCheck->isChecked());
  ExIniFile1.WriteInt(u"Char", u"size", TrackBar1->value());
}

// ---- Handlers -----------------------------------------------------------------------

bool TForm1::WriteVault(const std::function<void(TSaveMode)>& write) {
  try {
    write(TSaveMode::CheckDisk);
    return true;
  } catch (const EVaultChanged&) {
  }
  // No lock is held while the question waits.
  const QString text =
      QStringLiteral(
          "保管ファイル \"%1\" は、この帳簿を読み込んだ後か最後に保存した後に、"
          "別のプログラムによって変更されています。\n\n"
          "読み込み直す: ファイルの帳簿を読み込みます。保存していない変更は失われます。\n"
          "上書きする: この帳簿でファイルを置き換えます。ほかのプログラムの変更は失われます。\n"
          "キャンセル: どちらも変更しません。")
          .arg(QStringFromU16(Book().VaultPath()));
  switch (toolkit::AskVaultChanged(this, text)) {
    case toolkit::TChangedAnswer::Reload:
      Book().ReloadBook();
      return false;
    case toolkit::TChangedAnswer::Overwrite:
      Book().SaveVault(TSaveMode::Overwrite);
      return true;
    case toolkit::TChangedAnswer::Cancel:
      break;
  }
  return false;
}

TAccountCore& TForm1::Book() {
  if (!FCore) throw Exception(TErrorKind::Internal, "この窓には帳簿がありません");
  return *FCore;
}

void TForm1::ListBox1Click() {
  const TIDRec e = Book().IDRec().GetEntry(ListBox1->ItemIndex());
  SetStartShown(IDView, QStringFromU16(e.ID));
  SetStartShown(IDEdit, QStringFromU16(e.ID));
  SetStartShown(PassView, QStringFromU16(e.Pass));
  SetStartShown(PassEdit, QStringFromU16(e.Pass));
  SetStartShown(Note1Edit, QStringFromU16(e.note1));
  SetStartShown(Note2Edit, QStringFromU16(e.note2));
  SetStartShown(Note1View, QStringFromU16(e.note1));
  SetStartShown(Note2View, QStringFromU16(e.note2));
  SetStartShown(TitleEdit, QStringFromU16(e.Title));
  SetStartShown(URLEdit, QStringFromU16(e.URL));
  SetStartShown(URLView, QStringFromU16(e.URL));
  TitleLabel->setText(QStringFromU16(e.Title));
  TitleLabel->adjustSize();
  GoURLBtn->setEnabled(!e.URL.empty());
}

bool TForm1::ListBox1DragOver(QObject* Source) {
  return Source == ListBox1 && ListBox1->ItemIndex() != -1;
}

void TForm1::ListBox1DragDrop(QObject*, const QPoint& Point) {
  const int n = ListBox1->ItemAtPos(Point);
  if (n == -1) return;
  Book().IDRec().MoveEntry(ListBox1->ItemIndex(), n);
  WriteVault([&](TSaveMode mode) { Book().SaveVault(mode); });
}

void TForm1::CopyIDBtnClick() {
  Clipboard.SetText(IDView->text());
}
void TForm1::CopyPassBtnClick() {
  Clipboard.SetText(PassView->text());
}
void TForm1::CopyNote1BtnClick() {
  Clipboard.SetText(Note1View->text());
}
void TForm1::CopyNote2BtnClick() {
  Clipboard.SetText(Note2View->text());
}

QUrl TForm1::UrlForGo(const QString& text, bool& ask) {
  ask = false;
  const QString s = text.trimmed();
  if (s.isEmpty()) return QUrl();
  // A bare host name, perhaps with a port and a path: a web address.
  static const QRegularExpression bareHost(QStringLiteral(
      R"(^(localhost|[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}\.?)(:[0-9]{1,5})?([/?#]\S*)?$)"));
  if (bareHost.match(s).hasMatch()) return QUrl(QStringLiteral("http://") + s, QUrl::TolerantMode);
  const QUrl url(s, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid()) {
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ftp")) &&
        !url.host().isEmpty())
      return url;
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) return url;
  }
  // Anything else (a local file, another scheme) opens only when the user agrees.
  ask = true;
  const QUrl guess = QUrl::fromUserInput(s, QString(), QUrl::AssumeLocalFile);
  return guess.isValid() ? guess : url;
}

void TForm1::GoURLBtnClick() {
  const TIDRec e = Book().IDRec().GetEntry(ListBox1->ItemIndex());
  bool ask = false;
  const QUrl url = UrlForGo(QStringFromU16(e.URL), ask);
  if (url.isEmpty()) return;
  if (ask &&
      !toolkit::Confirm(this, QStringLiteral("「%1」はウェブやメールのアドレスではありません。"
                                             "開いてもよろしいですか?")
                                  .arg(QStringFromU16(e.URL))))
    return;
  // Without any program for the address (no browser, no mail program) say so.
  if (!toolkit::OpenUrl(url))
    throw Exception(
        TErrorKind::InOut,
        U16FromQString(
            QStringLiteral("「%1」を開けませんでした。開くためのプログラム (ウェブブラウザーなど) "
                           "が見つかりません。")
                .arg(QStringFromU16(e.URL))));
}

TIDRec TForm1::EntryFromEdits() const {
  TIDRec e;
  e.Title = U16FromQString(TitleEdit->text());
  e.ID = U16FromQString(IDEdit->text());
  e.Pass = U16FromQString(PassEdit->text());
  e.URL = U16FromQString(URLEdit->text());
  e.note1 = U16FromQString(Note1Edit->text());
  e.note2 = U16FromQString(Note2Edit->text());
  return e;
}

void TForm1::ClearEdits() {
  for (QLineEdit* e : {TitleEdit, IDEdit, PassEdit, URLEdit, Note1Edit, Note2Edit}) e->clear();
}

void TForm1::AddBtnClick() {
  Book().IDRec().AddEntry(EntryFromEdits());
  ClearEdits();
}

void TForm1::DelBtnClick() {
  Book().IDRec().DeleteEntry(ListBox1->ItemIndex());
  ClearEdits();
}

void TForm1::EditBtnClick() {
  Book().IDRec().ReplaceEntry(EntryFromEdits(), ListBox1->ItemIndex());
}

void TForm1::SaveBtnClick() {
  WriteVault([&](TSaveMode mode) { Book().SaveVault(mode); });
}

void TForm1::SpinButton1DownClick() {
  const int i = ListBox1->ItemIndex();
  const int n = ListBox1->count();
  if (i == -1 || i > n - 2) return;
  Book().IDRec().MoveEntry(i, i + 1);
  ListBox1->SetItemIndex(i + 1);
}

void TForm1::SpinButton1UpClick() {
  const int i = ListBox1->ItemIndex();
  if (i < 1) return;
  Book().IDRec().MoveEntry(i, i - 1);
  ListBox1->SetItemIndex(i - 1);
}

void TForm1::MaskCheckClick() {
  const QLineEdit::EchoMode mode = MaskCheck->isChecked() ? QLineEdit::Password : QLineEdit::Normal;
  for (QLineEdit* e : {PassView, Note1View, Note2View, PassEdit, Note1Edit, Note2Edit})
    e->setEchoMode(mode);
}

void TForm1::TopCheckClick() {
  const bool on = TopCheck->isChecked();
  if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
  // The flag goes to the window as it is: setWindowFlag would make the window anew,
  // and the new one would take the client position for the frame's (the window
  // would creep by the frame's size at every start).
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  overrideWindowFlags(flags);
  if (QWindow* w = windowHandle()) w->setFlags(flags);
}

void TForm1::TrackBar1Change() {
  SetListBox1FontSize(TrackBar1->value());
}

void TForm1::ScaleComboBoxChange() {
  const int i = ScaleComboBox->currentIndex();
  if (i < 0 || i >= static_cast<int>(std::size(kScalePixelsPerInch))) return;
  ScaleTo(kScalePixelsPerInch[i]);
}

void TForm1::ImportBtnClick() {
  const std::optional<QString> name =
      toolkit::ExecuteFileDialog(this, toolkit::TFileDialogKind::Open);
  if (!name) return;
  WriteVault([&](TSaveMode mode) { Book().ImportCsv(U16FromQString(*name), mode); });
}

void TForm1::ExportBtnClick() {
  const std::optional<QString> name =
      toolkit::ExecuteFileDialog(this, toolkit::TFileDialogKind::Save);
  if (!name) return;
  Book().ExportCsv(U16FromQString(*name));
}

// ---- The list mirrors the book ---------------------------------------------------------

void TForm1::EntryAdded(int, const std::u16string& title) {
  ListBox1->AddItem(QStringFromU16(title));
}
void TForm1::EntryDeleted(int index) {
  ListBox1->DeleteItem(index);
}
void TForm1::EntryMoved(int from, int to) {
  ListBox1->MoveItem(from, to);
}
void TForm1::BookCleared() {
  ListBox1->ClearItems();
}

// ---- Layout and scale ---------------------------------------------------------------------

QSize TForm1::DesignClientSize() const {
  return {TDesignLayout::Scale(410, FPixelsPerInch), TDesignLayout::Scale(446, FPixelsPerInch)};
}

void TForm1::SetListBox1Width(int width) {
  // Any number may come (the settings file, the bar): the list keeps its minimum, and
  // the page control the room for its controls.
  const int minimum = TDesignLayout::Scale(kListMinimumDesignWidth, FPixelsPerInch);
  const int most = this->width() - TDesignLayout::Scale(3, FPixelsPerInch) -
                   TDesignLayout::Scale(kPageMinimumDesignWidth, FPixelsPerInch);
  FListWidth = qBound(minimum, width, qMax(minimum, most));
  UpdateMinimumSize();
  Relayout();
}

void TForm1::UpdateMinimumSize() {
  const int w = FListWidth + TDesignLayout::Scale(3, FPixelsPerInch) +
                TDesignLayout::Scale(kPageMinimumDesignWidth, FPixelsPerInch);
  const int h = PageControl1->tabBar()->sizeHint().height() +
                TDesignLayout::Scale(kPagesContentDesignHeight + 8, FPixelsPerInch);
  setMinimumSize(w, h);
}

void TForm1::SetListBox1FontSize(int points) {
  FListFontSize = points;
  QFont f = ListBox1->font();
  f.setPointSizeF(points * FPixelsPerInch / 96.0);
  ListBox1->setFont(f);
}

void TForm1::ApplyFonts() {
  QFont base(QStringLiteral("Tahoma"));
  base.setPointSizeF(8.0 * FPixelsPerInch / 96.0);
  setFont(base);
  // Each control gets the font itself: under the application's style sheet a child
  // keeps the font it had when it was first styled instead of following this window's.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w == ListBox1 || ListBox1->isAncestorOf(w) || w == TitleLabel) continue;
    w->setFont(base);
  }
  QFont title = base;
  // Character height 19 pixels at 96 pixels per inch.
  title.setPointSizeF(19 * 0.75 * FPixelsPerInch / 96.0);
  TitleLabel->setFont(title);
  SetListBox1FontSize(FListFontSize);
}

void TForm1::ScaleTo(int pixelsPerInch) {
  if (pixelsPerInch == FPixelsPerInch || pixelsPerInch <= 0) return;
  const int current = FPixelsPerInch;
  const QSize client = size();
  FListWidth = MulDiv(FListWidth, pixelsPerInch, current);
  FPixelsPerInch = pixelsPerInch;
  ApplyFonts();
  UpdateMinimumSize();
  resize(MulDiv(client.width(), pixelsPerInch, current),
         MulDiv(client.height(), pixelsPerInch, current));
  Relayout();
}

void TForm1::Relayout() {
  const int w = width();
  const int h = height();
  const int bar = TDesignLayout::Scale(3, FPixelsPerInch);
  ListBox1->setGeometry(0, 0, FListWidth, h);
  Splitter1->setGeometry(FListWidth, 0, bar, h);
  PageControl1->setGeometry(FListWidth + bar, 0, qMax(0, w - FListWidth - bar), h);
  const int pageWidth = PageControl1->width();
  FLayout1.Apply(FPixelsPerInch, pageWidth);
  FLayout2.Apply(FPixelsPerInch, pageWidth);
  FLayout3.Apply(FPixelsPerInch, pageWidth);
}

void TForm1::RememberNormalGeometry() {
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    FNormalGeometry = geometry();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
  RememberNormalGeometry();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  RememberNormalGeometry();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) RememberNormalGeometry();
}
