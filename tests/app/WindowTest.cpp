// TForm1 driven on Qt's offscreen platform, each test in a fresh program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>
#include <random>

#include "app/QtLinks.h"
#include "app/StartupLoad.h"
#include "app/Toolkit.h"
#include "app/Unit1.h"
#include "core/AccountCore.h"
#include "platform/Files.h"
#include "platform/ProgramFolder.h"
#include "rsa/LbRSA.h"
#include "support/TestSeams.h"

namespace {

QString gKeyFolder;  // a key pair made once for the whole program

const QString kOutOfRange = QStringLiteral("引数が範囲外です");

TIDRec Entry(const char* title, const char* id, const char* pass, const char* url,
             const char* n1 = "", const char* n2 = "") {
  TIDRec e;
  e.Title = U16FromQString(QString::fromUtf8(title));
  e.ID = U16FromQString(QString::fromUtf8(id));
  e.Pass = U16FromQString(QString::fromUtf8(pass));
  e.URL = U16FromQString(QString::fromUtf8(url));
  e.note1 = U16FromQString(QString::fromUtf8(n1));
  e.note2 = U16FromQString(QString::fromUtf8(n2));
  return e;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    Folder = FDir.path() + QLatin1Char('/');
    QFile::copy(gKeyFolder + QStringLiteral("TOVEK.Pub"), Folder + QStringLiteral("TOVEK.Pub"));
    QFile::copy(gKeyFolder + QStringLiteral("TOVEK.Pri"), Folder + QStringLiteral("TOVEK.Pri"));
    FProgramFolder.emplace(U16FromQString(Folder));
    toolkit::SetErrorHandler([this](const QString& m) { Messages.push_back(m); });
    toolkit::SetOpenUrlForTests([this](const QUrl& u) {
      Opened.push_back(u);
      return true;
    });
    toolkit::SetConfirmForTests([this](QWidget*, const QString&) {
      ++Confirmations;
      return ConfirmAnswer;
    });
    toolkit::SetAskCloseForTests([this](QWidget*, const QString&, bool saveAllowed) {
      ++CloseQuestions;
      CloseOfferedSave = saveAllowed;
      return CloseAnswer;
    });
    toolkit::SetFileDialogForTests(
        [this](QWidget*, toolkit::TFileDialogKind) { return DialogAnswer; });
    const QString exe = QStringFromU16(platform::ExecutablePath());
    IniPath = Folder + QFileInfo(exe).completeBaseName() + QStringLiteral(".ini");
  }

  void TearDown() override {
    if (Form) {
      CloseAnswer = toolkit::TCloseAnswer::Discard;
      Form->close();
      Form.reset();
    }
    toolkit::SetErrorHandler({});
    toolkit::SetOpenUrlForTests({});
    toolkit::SetConfirmForTests({});
    toolkit::SetAskCloseForTests({});
    toolkit::SetFileDialogForTests({});
    FProgramFolder.reset();
  }

  // A vault holding `entries`, written under the folder's key pair.
  void MakeVault(const std::vector<TIDRec>& entries) {
    TAccountCore core(U16FromQString(Folder));
    core.LoadKeys(TKeyMode::LoadOnly);
    core.OpenBook();
    for (const TIDRec& e : entries) core.IDRec().AddEntry(e);
    core.SaveVault();
  }
  std::vector<TIDRec> VaultEntries() {
    TAccountCore core(U16FromQString(Folder));
    core.LoadKeys(TKeyMode::LoadOnly);
    core.OpenBook();
    return core.IDRec().Entries();
  }
  // The vault file of an arbitrary vault text.
  QByteArray VaultOfText(const std::u16string& text) {
    TAccountCore core(U16FromQString(Folder));
    core.LoadKeys(TKeyMode::LoadOnly);
    return QStringFromU16(core.LbRSA1().EncryptString(text)).toLatin1();
  }
  void WriteIni(const char* text) { WriteFile(IniPath, QByteArray(text)); }

  // `early`: as the program does it, with key files and vault loaded on a worker
  // thread from the program entry on.
  TForm1& Start(bool early = false) {
    Form = early ? std::make_unique<TForm1>(StartLoading()) : std::make_unique<TForm1>();
    return *Form;
  }
  TForm1& StartShown() {
    Start();
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    return *Form;
  }
  // The user selects item i with the mouse or the keyboard: the click event runs.
  void UserSelect(int i) { Form->ListBox1->setCurrentRow(i); }
  QStringList ListTexts() const {
    QStringList texts;
    for (int i = 0; i < Form->ListBox1->count(); ++i) texts << Form->ListBox1->item(i)->text();
    return texts;
  }
  QStringList BookTitles() const {
    QStringList titles;
    for (const TIDRec& e : Form->Core()->IDRec().Entries()) titles << QStringFromU16(e.Title);
    return titles;
  }
  QPoint ItemCenter(int i) const {
    return Form->ListBox1->visualItemRect(Form->ListBox1->item(i)).center();
  }

  QTemporaryDir FDir;
  QString Folder;
  std::optional<platform::TScopedProgramFolder> FProgramFolder;
  QString IniPath;
  std::unique_ptr<TForm1> Form;
  std::vector<QString> Messages;
  std::vector<QUrl> Opened;
  int Confirmations = 0;
  bool ConfirmAnswer = false;
  int CloseQuestions = 0;
  bool CloseOfferedSave = false;
  toolkit::TCloseAnswer CloseAnswer = toolkit::TCloseAnswer::Cancel;
  std::optional<QString> DialogAnswer;
};

const std::vector<TIDRec> kThree = {
    Entry("Alpha", "alice", "pa55", "https://alpha.example/", "n1a", "n2a"),
    Entry("Beta", "bob", "secret", "", "n1b", "n2b"),
    Entry("ガンマ", "凛", "パス", "gamma.example.jp", "", "")};

// ---- Layout, fonts, style ---------------------------------------------------------------

TEST_F(WindowTest, FirstStartDefaults) {
  TForm1& f = Start();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("TOVEK"));
  EXPECT_EQ(f.size(), QSize(410, 446));
  EXPECT_EQ(f.PixelsPerInch(), 96);
  EXPECT_EQ(f.ListBox1Width(), 170);
  EXPECT_EQ(f.ListBox1->geometry(), QRect(0, 0, 170, 446));
  EXPECT_EQ(f.PageControl1->geometry(), QRect(173, 0, 237, 446));
  EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
  EXPECT_TRUE(f.MaskCheck->isChecked());
  for (QLineEdit* e :
       {f.PassView, f.Note1View, f.Note2View, f.PassEdit, f.Note1Edit, f.Note2Edit}) {
    EXPECT_EQ(e->echoMode(), QLineEdit::Password) << e->objectName().toStdString();
    EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), 'x');
  }
  for (QLineEdit* e : {f.IDView, f.IDEdit, f.URLView, f.URLEdit, f.TitleEdit})
    EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(f.TopCheck->isChecked());
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(f.TrackBar1->value(), 8);
  EXPECT_EQ(f.ListBox1FontSize(), 8);
  EXPECT_EQ(f.ScaleComboBox->currentIndex(), 0);
  EXPECT_EQ(f.ScaleComboBox->currentText(), QStringLiteral("100%"));
  EXPECT_TRUE(f.GoURLBtn->isEnabled());
  EXPECT_EQ(f.ListBox1->count(), 0);
  // Nothing but the settings is written until the window closes.
  EXPECT_FALSE(QFile::exists(Folder + QStringLiteral("TOVEK.dic")));
  EXPECT_FALSE(QFile::exists(IniPath));
}

TEST_F(WindowTest, ControlsSitAtTheirDesignRectanglesAndFollowTheAnchors) {
  TForm1& f = StartShown();
  EXPECT_EQ(f.IDView->geometry(), QRect(16, 62, 145, 21));
  EXPECT_EQ(f.CopyPassBtn->geometry(), QRect(167, 106, 49, 25));
  EXPECT_EQ(f.GoURLBtn->geometry(), QRect(167, 244, 49, 25));
  EXPECT_EQ(f.URLEdit->geometry(), QRect(15, 252, 193, 21));
  EXPECT_EQ(f.SpinButton1->geometry(), QRect(71, 350, 41, 41));
  EXPECT_EQ(f.TrackBar1->geometry(), QRect(24, 184, 150, 41));
  EXPECT_EQ(f.Label9->pos(), QPoint(19, 233));
  EXPECT_EQ(f.TitleLabel->pos(), QPoint(16, 14));
  // Wider window: views and edits stretch, the copy buttons keep their distance to the
  // right edge, the other controls stay.
  f.resize(510, 446);
  EXPECT_EQ(f.IDView->geometry(), QRect(16, 62, 245, 21));
  EXPECT_EQ(f.CopyIDBtn->geometry(), QRect(267, 60, 48, 25));
  EXPECT_EQ(f.TitleEdit->geometry(), QRect(16, 22, 293, 21));
  EXPECT_EQ(f.AddBtn->geometry(), QRect(16, 288, 49, 25));
  EXPECT_EQ(f.MaskCheck->geometry(), QRect(24, 16, 97, 17));
  // A wider list gives the page control less room.
  f.SetListBox1Width(270);
  EXPECT_EQ(f.PageControl1->geometry(), QRect(273, 0, 237, 446));
  EXPECT_EQ(f.IDView->geometry(), QRect(16, 62, 145, 21));
}

TEST_F(WindowTest, TabOrdersAreTheDesignedOnes) {
  TForm1& f = Start();
  auto chain = [](QWidget* from, int n) {
    QStringList names;
    QWidget* w = from;
    for (int i = 0; i < n; ++i, w = w->nextInFocusChain()) {
      while (w->focusPolicy() == Qt::NoFocus || !w->objectName().size()) w = w->nextInFocusChain();
      names << w->objectName();
    }
    return names.join(QLatin1Char(' '));
  };
  EXPECT_EQ(chain(f.IDView, 10),
            QStringLiteral("IDView PassView URLView Note1View Note2View GoURLBtn CopyIDBtn "
                           "CopyPassBtn CopyNote1Btn CopyNote2Btn"));
  EXPECT_EQ(chain(f.SaveBtn, 11), QStringLiteral("SaveBtn TitleEdit IDEdit PassEdit URLEdit "
                                                 "Note1Edit Note2Edit AddBtn DelBtn EditBtn "
                                                 "SpinButton1"));
  EXPECT_EQ(chain(f.MaskCheck, 6),
            QStringLiteral("MaskCheck TopCheck ImportBtn ExportBtn TrackBar1 ScaleComboBox"));
}

TEST_F(WindowTest, FontsAreTahomaAndTheTitleIs19PixelsHigh) {
  TForm1& f = Start();
  EXPECT_EQ(QFontInfo(f.font()).family(), QStringLiteral("Tahoma"));
  EXPECT_DOUBLE_EQ(f.font().pointSizeF(), 8.0);
  EXPECT_DOUBLE_EQ(f.TitleLabel->font().pointSizeF() * 96 / 72, 19.0);
  // The Japanese captions have a font that covers them.
  const QString text = f.Label14->text() + f.Label15->text() + f.AddBtn->text();
  const QFontMetrics metrics(f.Label14->font());
  for (QChar c : text) EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << int(c.unicode());
}

TEST_F(WindowTest, MissingStyleShowsTheErrorAndKeepsTheDefaultLook) {
  EXPECT_FALSE(toolkit::ApplyStyle(QStringLiteral("Nope")));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], QStringLiteral("スタイル 'Nope' が見つかりません"));
}

TEST_F(WindowTest, ScaleItemsGiveTheirPixelsPerInch) {
  struct Case {
    int index, ppi;
    QSize client;
    int listWidth;
    QRect idView;
  };
  const Case cases[] = {
      {0, 96, {410, 446}, 170, {16, 62, 145, 21}},
      {1, 125, {534, 581}, 221, {21, 81, 189, 27}},  // 125, not 120: 130.2 % of 96
      {2, 144, {615, 669}, 255, {24, 93, 217, 32}},
      {3, 168, {718, 781}, 298, {28, 109, 254, 37}},
      {4, 192, {820, 892}, 340, {32, 124, 290, 42}},
  };
  for (const Case& c : cases) {
    TForm1& f = StartShown();
    SCOPED_TRACE(c.ppi);
    f.ScaleComboBox->setCurrentIndex(c.index);
    f.ScaleComboBoxChange();
    EXPECT_EQ(f.PixelsPerInch(), c.ppi);
    EXPECT_EQ(f.size(), c.client);
    EXPECT_EQ(f.ListBox1Width(), c.listWidth);
    EXPECT_EQ(f.IDView->geometry(), c.idView);
    EXPECT_NEAR(f.font().pointSizeF(), 8.0 * c.ppi / 96, 1e-9);
    EXPECT_NEAR(f.ListBox1->font().pointSizeF(), 8.0 * c.ppi / 96, 1e-9);
    EXPECT_EQ(f.ListBox1FontSize(), 8);
    // Back to 100 %: the designed size whatever the scale was.
    f.ScaleComboBox->setCurrentIndex(0);
    f.ScaleComboBoxChange();
    EXPECT_EQ(f.PixelsPerInch(), 96);
    EXPECT_NEAR(f.size().width(), 410, 1);
    // No item selected: nothing happens.
    f.ScaleComboBox->setCurrentIndex(-1);
    f.ScaleComboBoxChange();
    EXPECT_EQ(f.PixelsPerInch(), 96);
    Form->close();
    Form.reset();
  }
}

// Every control's text follows the scale, not only the list's and the title's: the
// application's style sheet must not keep the children at their first font.
TEST_F(WindowTest, ScalingScalesTheFontOfEveryControl) {
  TForm1& f = StartShown();
  const QList<QWidget*> named{f.Label1,
                              f.Label14,
                              f.IDView,
                              f.PassEdit,
                              f.CopyIDBtn,
                              f.SaveBtn,
                              f.MaskCheck,
                              f.TopCheck,
                              f.ScaleComboBox,
                              f.TrackBar1,
                              f.PageControl1->tabBar()};
  std::map<QWidget*, int> heightAt100;
  for (QWidget* w : named) heightAt100[w] = w->fontMetrics().height();
  for (int index : {1, 4, 0}) {
    f.ScaleComboBox->setCurrentIndex(index);
    f.ScaleComboBoxChange();
    const double factor = f.PixelsPerInch() / 96.0;
    SCOPED_TRACE(f.PixelsPerInch());
    for (QWidget* w : f.findChildren<QWidget*>()) {
      if (w == f.TitleLabel || w == f.ListBox1 || f.ListBox1->isAncestorOf(w)) continue;
      EXPECT_NEAR(w->font().pointSizeF(), 8.0 * factor, 1e-9)
          << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    for (QWidget* w : named)
      EXPECT_NEAR(w->fontMetrics().height(), heightAt100[w] * factor, 2.0 + factor)
          << w->objectName().toStdString();
    EXPECT_NEAR(f.TitleLabel->font().pointSizeF(), 19 * 0.75 * factor, 1e-9);
    EXPECT_NEAR(f.ListBox1->font().pointSizeF(), 8.0 * factor, 1e-9);
    EXPECT_NEAR(f.ScaleComboBox->view()->font().pointSizeF(), 8.0 * factor, 1e-9);
  }
}

// At 250 x 200 the right page used to be a sliver: the window keeps room for the
// list and for every control of the pages, at every scale.
TEST_F(WindowTest, TheWindowKeepsAMinimumSize) {
  TForm1& f = StartShown();
  for (int index : {0, 4}) {
    f.ScaleComboBox->setCurrentIndex(index);
    f.ScaleComboBoxChange();
    SCOPED_TRACE(f.PixelsPerInch());
    f.resize(250, 200);
    EXPECT_GE(f.PageControl1->width(), TDesignLayout::Scale(230, f.PixelsPerInch()));
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    EXPECT_LE(f.SpinButton1->geometry().bottom(), f.TabSheet2->height());
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    EXPECT_LE(f.CopyNote2Btn->geometry().right(), f.TabSheet1->width());
    EXPECT_GT(f.IDView->width(), 0);
    EXPECT_LE(f.minimumWidth(), f.DesignClientSize().width());
  }
  // The bar cannot push the page control below its minimum either.
  f.ScaleComboBox->setCurrentIndex(0);
  f.ScaleComboBoxChange();
  f.resize(410, 446);
  f.SetListBox1Width(5000);
  EXPECT_EQ(f.ListBox1Width(), 410 - 3 - 230);
  f.SetListBox1Width(-7);
  EXPECT_EQ(f.ListBox1Width(), 30);
}

TEST_F(WindowTest, TrackBarSetsTheListFont) {
  TForm1& f = Start();
  f.TrackBar1->setValue(20);
  EXPECT_EQ(f.ListBox1FontSize(), 20);
  EXPECT_DOUBLE_EQ(f.ListBox1->font().pointSizeF(), 20.0);
  f.TrackBar1->setValue(99);
  EXPECT_EQ(f.ListBox1FontSize(), 20);
  f.TrackBar1->setValue(6);
  EXPECT_DOUBLE_EQ(f.ListBox1->font().pointSizeF(), 6.0);
}

// ---- Handlers --------------------------------------------------------------------------

TEST_F(WindowTest, ListClickShowsTheEntryAndGoFollowsItsUrl) {
  MakeVault(kThree);
  TForm1& f = Start();
  EXPECT_EQ(ListTexts(), BookTitles());
  // Go before any selection.
  f.GoURLBtn->click();
  EXPECT_EQ(Messages, std::vector<QString>{kOutOfRange});
  EXPECT_TRUE(Opened.empty());
  Messages.clear();

  UserSelect(1);  // no URL
  EXPECT_EQ(f.IDView->text(), QStringLiteral("bob"));
  EXPECT_EQ(f.PassView->text(), QStringLiteral("secret"));
  EXPECT_EQ(f.Note1View->text(), QStringLiteral("n1b"));
  EXPECT_EQ(f.Note2Edit->text(), QStringLiteral("n2b"));
  EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("Beta"));
  EXPECT_EQ(f.TitleLabel->text(), QStringLiteral("Beta"));
  EXPECT_FALSE(f.GoURLBtn->isEnabled());
  UserSelect(0);
  EXPECT_TRUE(f.GoURLBtn->isEnabled());
  f.GoURLBtn->click();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], QUrl(QStringLiteral("https://alpha.example/")));
  UserSelect(2);  // a bare host name opens as a web address, at once
  f.GoURLBtn->click();
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[1], QUrl(QStringLiteral("http://gamma.example.jp")));
  EXPECT_EQ(Confirmations, 0);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(WindowTest, GoAsksBeforeAnythingButWebAndMailAddresses) {
  struct Case {
    const char* text;
    bool ask;
    const char* url;
  };
  const Case cases[] = {
      {"https://example.com/a?b=1", false, "https://example.com/a?b=1"},
      {"HTTP://Example.com", false, "http://example.com"},
      {"ftp://files.example.org/x", false, "ftp://files.example.org/x"},
      {"mailto:someone@example.com", false, "mailto:someone@example.com"},
      {"www.example.com/login", false, "http://www.example.com/login"},
      {"localhost:8080", false, "http://localhost:8080"},
      {"  example.co.jp  ", false, "http://example.co.jp"},
      {"file:///etc/passwd", true, "file:///etc/passwd"},
      {"/usr/bin/xterm", true, "file:///usr/bin/xterm"},
      {"javascript:alert(1)", true, nullptr},
      {"ssh://host", true, nullptr},
      {"https:nohost", true, nullptr},
      {"-e rm -rf", true, nullptr},
  };
  for (const Case& c : cases) {
    bool ask = false;
    const QUrl url = TForm1::UrlForGo(QString::fromUtf8(c.text), ask);
    EXPECT_EQ(ask, c.ask) << c.text;
    if (c.url) {
      EXPECT_EQ(url, QUrl(QString::fromUtf8(c.url))) << c.text;
    }
  }
  MakeVault({Entry("local", "", "", "/usr/bin/xterm")});
  TForm1& f = Start();
  UserSelect(0);
  ConfirmAnswer = false;
  f.GoURLBtnClick();
  EXPECT_EQ(Confirmations, 1);
  EXPECT_TRUE(Opened.empty());
  ConfirmAnswer = true;
  f.GoURLBtnClick();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], QUrl(QStringLiteral("file:///usr/bin/xterm")));
}

TEST_F(WindowTest, AddEditDeleteAndTheViews) {
  MakeVault(kThree);
  TForm1& f = Start();
  UserSelect(0);
  // Edit: the entry changes, its list item and the views do not.
  f.TitleEdit->setText(QStringLiteral("Alpha2"));
  f.PassEdit->setText(QStringLiteral("new"));
  f.EditBtn->click();
  EXPECT_EQ(f.Core()->IDRec().GetEntry(0).Pass, u"new");
  EXPECT_EQ(f.ListBox1->item(0)->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(f.PassView->text(), QStringLiteral("pa55"));
  EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("Alpha2"));
  // Delete keeps the views (and their copies), empties the edits, selects nothing.
  f.DelBtn->click();
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Beta"), QStringLiteral("ガンマ")}));
  EXPECT_EQ(f.IDView->text(), QStringLiteral("alice"));
  EXPECT_EQ(f.TitleLabel->text(), QStringLiteral("Alpha"));
  EXPECT_TRUE(f.GoURLBtn->isEnabled());
  EXPECT_TRUE(f.TitleEdit->text().isEmpty());
  EXPECT_EQ(f.ListBox1->ItemIndex(), -1);
  f.CopyIDBtn->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alice"));
  // Without a selection: the error, and the edits keep their text.
  f.TitleEdit->setText(QStringLiteral("kept"));
  f.DelBtn->click();
  f.EditBtn->click();
  EXPECT_EQ(Messages, (std::vector<QString>{kOutOfRange, kOutOfRange}));
  EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("kept"));
  EXPECT_EQ(f.Core()->IDRec().EntryCount(), 2);
  // Add appends, empties the edits and leaves the selection.
  UserSelect(1);
  f.TitleEdit->setText(QStringLiteral("Delta"));
  f.AddBtn->click();
  EXPECT_EQ(ListTexts(), BookTitles());
  EXPECT_EQ(f.ListBox1->item(2)->text(), QStringLiteral("Delta"));
  EXPECT_EQ(f.ListBox1->ItemIndex(), 1);
  EXPECT_TRUE(f.TitleEdit->text().isEmpty());
  // Nothing of this was saved.
  EXPECT_EQ(VaultEntries().size(), 3u);
}

TEST_F(WindowTest, MaskedCopyGivesTheRealValueMarkedSecretAndClearsItLater) {
  MakeVault(kThree);
  TForm1& f = Start();
  ASSERT_TRUE(f.MaskCheck->isChecked());
  UserSelect(0);
  f.Clipboard.SetClearDelay(50);
  f.CopyPassBtn->click();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("pa55"));
  EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
  f.CopyNote2Btn->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("n2a"));
  QTest::qWait(200);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  // Something else copied meanwhile stays.
  f.CopyIDBtn->click();
  QGuiApplication::clipboard()->setText(QStringLiteral("other"));
  QTest::qWait(200);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
  // At close, a value still there is removed.
  f.Clipboard.SetClearDelay(60000);
  f.CopyIDBtn->click();
  f.close();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(WindowTest, OneStepMovesAtBothEndsAndWithoutSelection) {
  MakeVault(kThree);
  TForm1& f = Start();
  const QStringList start = ListTexts();
  f.SpinButton1DownClick();
  f.SpinButton1UpClick();
  UserSelect(2);
  f.SpinButton1DownClick();
  UserSelect(0);
  f.SpinButton1UpClick();
  EXPECT_EQ(ListTexts(), start);
  // A move selects the moved item without a click: the views stay as they were.
  f.IDView->setText(QStringLiteral("unchanged"));
  f.SpinButton1->DownButton()->click();
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha"),
                                      QStringLiteral("ガンマ")}));
  EXPECT_EQ(BookTitles(), ListTexts());
  EXPECT_EQ(f.ListBox1->ItemIndex(), 1);
  f.SpinButton1->UpButton()->click();
  EXPECT_EQ(ListTexts(), start);
  EXPECT_EQ(f.ListBox1->ItemIndex(), 0);
  EXPECT_EQ(f.IDView->text(), QStringLiteral("unchanged"));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(VaultEntries()[0].Title, u"Alpha");  // not saved
}

TEST_F(WindowTest, DragAndDropInsideTheList) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  const QString vault = Folder + QStringLiteral("TOVEK.dic");
  EXPECT_FALSE(f.ListBox1DragOver(f.ListBox1));  // nothing selected
  UserSelect(0);
  EXPECT_TRUE(f.ListBox1DragOver(f.ListBox1));
  EXPECT_FALSE(f.ListBox1DragOver(f.IDView));
  EXPECT_FALSE(f.ListBox1DragOver(nullptr));
  // Below the last item: nothing moves, nothing is saved.
  const QByteArray before = ReadFile(vault);
  f.ListBox1DragDrop(f.ListBox1, QPoint(5, f.ListBox1->viewport()->height() - 2));
  EXPECT_EQ(ReadFile(vault), before);
  EXPECT_EQ(ListTexts(), BookTitles());
  // Onto itself: nothing moves, the vault is saved (new padding, new bytes).
  f.ListBox1DragDrop(f.ListBox1, ItemCenter(0));
  EXPECT_NE(ReadFile(vault), before);
  EXPECT_EQ(ListTexts().first(), QStringLiteral("Alpha"));
  // Onto the last item: moved there in book and list, and saved.
  f.ListBox1DragDrop(f.ListBox1, ItemCenter(2));
  const QStringList moved{QStringLiteral("Beta"), QStringLiteral("ガンマ"),
                          QStringLiteral("Alpha")};
  EXPECT_EQ(ListTexts(), moved);
  EXPECT_EQ(BookTitles(), moved);
  EXPECT_EQ(f.ListBox1->ItemIndex(), -1);
  const std::vector<TIDRec> saved = VaultEntries();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[2], kThree[0]);
  EXPECT_FALSE(f.Core()->Modified());
  EXPECT_TRUE(Messages.empty());
}

TEST_F(WindowTest, MaskAndTopFollowTheirTicks) {
  TForm1& f = StartShown();
  f.MaskCheck->setChecked(false);
  EXPECT_EQ(f.PassView->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(f.Note2Edit->echoMode(), QLineEdit::Normal);
  f.MaskCheck->setChecked(true);
  EXPECT_EQ(f.Note1Edit->echoMode(), QLineEdit::Password);
  f.TopCheck->setChecked(true);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(f.isVisible());
  f.TopCheck->setChecked(false);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(f.isVisible());
}

TEST_F(WindowTest, ExportAndImportThroughTheDialogs) {
  MakeVault(kThree);
  TForm1& f = Start();
  const QString csv = Folder + QStringLiteral("book.csv");
  DialogAnswer.reset();  // cancelled
  f.ExportBtn->click();
  f.ImportBtn->click();
  EXPECT_FALSE(QFile::exists(csv));
  EXPECT_EQ(f.ListBox1->count(), 3);
  DialogAnswer = csv;
  f.ExportBtn->click();
  EXPECT_TRUE(
      ReadFile(csv).startsWith("\xEF\xBB\xBF"
                               "Alpha,alice,pa55,"));
  WriteFile(csv, QByteArray("One,1,p,,,\r\nTwo,2,q,,,\r\n"));
  f.ImportBtn->click();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
  EXPECT_EQ(VaultEntries().size(), 2u);
  // A failing import leaves list and book equal, and the vault as it was.
  WriteFile(csv, QByteArray("Three,3,r,,,\r\n\r\n"));
  f.ImportBtn->click();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], QStringLiteral("リストのインデックスが範囲を超えています (0)"));
  EXPECT_EQ(ListTexts(), BookTitles());
  EXPECT_EQ(VaultEntries().size(), 2u);
}

// The list and the book stay equal under any sequence of commands.
TEST_F(WindowTest, ListAndBookNeverDisagree) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  std::mt19937 rng(7);
  QStringList shadow = ListTexts();  // the expected item texts
  for (int step = 0; step < 300; ++step) {
    const int n = f.ListBox1->count();
    const int pick = static_cast<int>(rng() % 8);
    if (pick == 0 && n > 0) UserSelect(static_cast<int>(rng() % n));
    if (pick == 1) f.ListBox1->SetItemIndex(n ? static_cast<int>(rng() % n) : -1);
    const int sel = f.ListBox1->ItemIndex();
    switch (pick) {
      case 2:
        f.TitleEdit->setText(QStringLiteral("t%1").arg(step));
        f.AddBtn->click();
        shadow << QStringLiteral("t%1").arg(step);
        break;
      case 3:
        f.DelBtn->click();
        if (sel >= 0) shadow.removeAt(sel);
        break;
      case 4:
        f.EditBtn->click();
        break;
      case 5:
        f.SpinButton1DownClick();
        if (sel >= 0 && sel < n - 1) shadow.move(sel, sel + 1);
        break;
      case 6:
        f.SpinButton1UpClick();
        if (sel >= 1) shadow.move(sel, sel - 1);
        break;
      case 7:
        if (n > 0 && sel >= 0) {
          const int to = static_cast<int>(rng() % n);
          f.ListBox1DragDrop(f.ListBox1, ItemCenter(to));
          shadow.move(sel, to);
        }
        break;
      default:
        break;
    }
    ASSERT_EQ(f.ListBox1->count(), f.Core()->IDRec().EntryCount()) << "step " << step;
    ASSERT_EQ(ListTexts(), shadow) << "step " << step;
  }
}

TEST_F(WindowTest, ViewsAndEditsShowTheStartOfLongValues) {
  const char* id = "a-very-long-user-identifier@subdomain.example.co.jp";
  const char* url = "https://login.subdomain.example.co.jp/account/sign-in?return=/home";
  MakeVault({Entry("Long", id, "a-long-password-that-does-not-fit-the-box", url,
                   "a note that is far wider than the view it is shown in", "short")});
  TForm1& f = StartShown();
  f.MaskCheck->setChecked(false);
  UserSelect(0);
  for (QLineEdit* e : {f.IDView, f.PassView, f.Note1View, f.Note2View, f.URLView, f.TitleEdit,
                       f.IDEdit, f.PassEdit, f.Note1Edit, f.Note2Edit, f.URLEdit}) {
    EXPECT_EQ(e->cursorPosition(), 0) << e->objectName().toStdString();
    // The first character is drawn at the left edge, not scrolled out of view.
    EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8)
        << e->objectName().toStdString();
  }
  EXPECT_EQ(f.IDView->text(), QString::fromUtf8(id));
  // The same for a password just made.
  f.GeneratePassEdit();
  EXPECT_EQ(f.PassEdit->cursorPosition(), 0);
}

TEST_F(WindowTest, GoWithoutAnyProgramForTheAddressSaysSo) {
  MakeVault(kThree);
  TForm1& f = Start();
  toolkit::SetOpenUrlForTests([](const QUrl&) { return false; });
  UserSelect(0);
  f.GoURLBtn->click();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("https://alpha.example/")));
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("開けませんでした")));
}

TEST_F(WindowTest, TheSpinButtonShowsWhenItHasTheFocus) {
  TForm1& f = StartShown();
  f.PageControl1->setCurrentWidget(f.TabSheet2);
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.SaveBtn->setFocus();
  const QImage without = f.SpinButton1->grab().toImage();
  f.SpinButton1->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(f.SpinButton1->hasFocus());
  EXPECT_NE(f.SpinButton1->grab().toImage(), without);
  // Its keys move the selected entry as the arrows do.
  EXPECT_EQ(f.SpinButton1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

// Keys as users of other password managers expect them; every copy goes through the
// secret clipboard.
TEST_F(WindowTest, KeysSaveCopyGoAndDelete) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.MaskCheck->setChecked(true);
  f.ListBox1->setFocus();
  QGuiApplication::clipboard()->clear();
  // Without a selection the list's keys do nothing.
  for (auto key : {Qt::Key_B, Qt::Key_C, Qt::Key_U})
    QTest::keyClick(f.ListBox1, key, Qt::ControlModifier);
  QTest::keyClick(f.ListBox1, Qt::Key_Delete);
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(f.ListBox1->count(), 3);
  EXPECT_TRUE(Opened.empty());

  UserSelect(0);
  QTest::keyClick(f.ListBox1, Qt::Key_B, Qt::ControlModifier);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("alice"));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
  QTest::keyClick(f.ListBox1, Qt::Key_C, Qt::ControlModifier);
  data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text(), QStringLiteral("pa55"));  // the real password, though masked
  EXPECT_TRUE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
  EXPECT_TRUE(f.Clipboard.Pending());
  QTest::keyClick(f.ListBox1, Qt::Key_U, Qt::ControlModifier);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], QUrl(QStringLiteral("https://alpha.example/")));

  // Delete: as 削除, nothing saved; Ctrl+S (anywhere in the window) saves.
  const QString vault = Folder + QStringLiteral("TOVEK.dic");
  const QByteArray before = ReadFile(vault);
  QTest::keyClick(f.ListBox1, Qt::Key_Delete);
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Beta"), QStringLiteral("ガンマ")}));
  EXPECT_EQ(ReadFile(vault), before);
  EXPECT_TRUE(f.Core()->Modified());
  f.PageControl1->setCurrentWidget(f.TabSheet2);
  f.TitleEdit->setFocus();
  QTest::keyClick(f.TitleEdit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(f.Core()->Modified());
  EXPECT_EQ(VaultEntries().size(), 2u);
  EXPECT_TRUE(Messages.empty());
}

// The edits' own copies (keys and context menu) go through the secret clipboard too.
TEST_F(WindowTest, EditCopiesGoThroughTheSecretClipboard) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  UserSelect(0);
  auto secret = [] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint"));
  };
  // Masked: nothing is copied, as Qt's edit does it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  f.PassView->setFocus();
  f.PassView->selectAll();
  QTest::keyClick(f.PassView, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  // Keys.
  f.MaskCheck->setChecked(false);
  f.PassView->selectAll();
  QTest::keyClick(f.PassView, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pa55"));
  EXPECT_TRUE(secret());
  EXPECT_TRUE(f.Clipboard.Pending());
  f.PageControl1->setCurrentWidget(f.TabSheet2);
  f.TitleEdit->setFocus();
  f.TitleEdit->setSelection(0, 3);
  QTest::keyClick(f.TitleEdit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Alp"));
  EXPECT_TRUE(secret());
  EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("ha"));
  // The context menu's Copy, also in the Pass edit's own menu.
  QGuiApplication::clipboard()->clear();
  const QString copyKey =
      QLatin1Char('\t') + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
  for (QLineEdit* e : {f.Note1Edit, f.PassEdit}) {
    SCOPED_TRACE(e->objectName().toStdString());
    e->setSelection(0, 2);  // the menu offers Copy only with a selection
    std::unique_ptr<QMenu> menu(e == f.PassEdit ? f.MakePassEditMenu() : f.EditCopies.MakeMenu(e));
    QAction* copy = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().endsWith(copyKey)) copy = a;
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->clear();
    int changes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { ++changes; });
    copy->trigger();
    QObject::disconnect(counting);
    EXPECT_EQ(changes, 1);  // Qt's own plain copy does not run as well
    EXPECT_EQ(QGuiApplication::clipboard()->text(), e->text().left(2));
    EXPECT_TRUE(secret());
  }
}

TEST_F(WindowTest, ThePassEditsMenuMakesAPasswordAndSavesNothing) {
  MakeVault(kThree);
  TForm1& f = Start();
  const QString vault = Folder + QStringLiteral("TOVEK.dic");
  const QByteArray before = ReadFile(vault);
  std::unique_ptr<QMenu> menu(f.MakePassEditMenu());
  QAction* generate = menu->findChild<QAction*>(QStringLiteral("GeneratePassword"));
  ASSERT_NE(generate, nullptr);
  EXPECT_EQ(generate->text(), QStringLiteral("パスワードを生成"));
  // The edit's own commands (undo, cut, copy, paste, ...) stay in the menu.
  EXPECT_GT(menu->actions().size(), 6);
  generate->trigger();
  const QString first = f.PassEdit->text();
  EXPECT_EQ(first.size(), 20);
  generate->trigger();
  EXPECT_NE(f.PassEdit->text(), first);
  EXPECT_FALSE(f.Core()->Modified());
  EXPECT_EQ(ReadFile(vault), before);
  // It reaches the book only through 追加 and the vault only through 保存.
  f.TitleEdit->setText(QStringLiteral("New"));
  const QString made = f.PassEdit->text();
  f.AddBtn->click();
  EXPECT_EQ(QStringFromU16(f.Core()->IDRec().GetEntry(3).Pass), made);
  EXPECT_EQ(ReadFile(vault), before);
  EXPECT_TRUE(Messages.empty());
}

// ---- Start-up, settings, close -----------------------------------------------------------

TEST_F(WindowTest, SettingsAreReadAsWritten) {
  struct Case {
    const char* ini;
    int scaleIndex;
    const char* scaleText;
    int trackBar;
    bool mask;
  };
  const Case cases[] = {
      {"[Form]\r\nScale=3\r\n", 3, "175%", 8, true},
      {"[Form]\r\nScale=-1\r\n", -1, "ScaleComboBox", 8, true},
      {"[Form]\r\nScale=9\r\n", -1, "", 8, true},
      {"[Char]\r\nsize=30\r\n", 0, "100%", 20, true},
      {"[char]\r\nSIZE=2\r\n", 0, "100%", 6, true},
      {"[Mask]\r\ncheck=0\r\n", 0, "100%", 8, false},
      {"[Char]\r\nsize=abc\r\n", 0, "100%", 8, true},
  };
  for (const Case& c : cases) {
    WriteIni(c.ini);
    TForm1& f = Start();
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(f.ScaleComboBox->currentIndex(), c.scaleIndex);
    EXPECT_EQ(f.ScaleComboBox->currentText(), QString::fromUtf8(c.scaleText));
    EXPECT_EQ(f.PixelsPerInch(), 96);  // the scale is only shown
    EXPECT_EQ(f.TrackBar1->value(), c.trackBar);
    EXPECT_EQ(f.ListBox1FontSize(), c.trackBar);
    EXPECT_EQ(f.MaskCheck->isChecked(), c.mask);
    EXPECT_EQ(f.PassView->echoMode(), c.mask ? QLineEdit::Password : QLineEdit::Normal);
    EXPECT_TRUE(Messages.empty());
    Form->close();
    Form.reset();
    QFile::remove(IniPath);
  }
}

TEST_F(WindowTest, PlacementWidthAndTopComeFromTheFile) {
  WriteIni(
      "[Form]\r\nInfo.Show=1\r\nInfo.X=100\r\nInfo.Y=50\r\nInfo.XSize=600\r\n"
      "Info.YSize=500\r\n[Items]\r\nsize=120\r\n[Top]\r\ncheck=1\r\n");
  TForm1& f = Start();
  EXPECT_EQ(f.geometry(), QRect(100, 50, 500, 450));
  EXPECT_EQ(f.ListBox1Width(), 120);
  EXPECT_TRUE(f.TopCheck->isChecked());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  Form->close();
  Form.reset();
  WriteIni("[Form]\r\nInfo.Show=3\r\n");
  TForm1& g = Start();
  EXPECT_TRUE(g.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowTest, FontsAndPlacementsReachTheSettingsFileThroughTheQtLinks) {
  TForm1& f = Start();
  QLabel label;
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(11);
  font.setBold(true);
  font.setUnderline(true);
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
  label.setPalette(palette);
  TQtFontLink link(label);
  f.ExIniFile1.WriteFont(u"F", u"L", link);
  EXPECT_EQ(f.ExIniFile1.ReadInteger(u"F", u"L.Style", -1), 5);
  EXPECT_EQ(f.ExIniFile1.ReadString(u"F", u"L.Color", u""), u"0x00563412");
  QLabel other;
  TQtFontLink otherLink(other);
  f.ExIniFile1.ReadFont(u"F", u"L", otherLink);
  EXPECT_EQ(other.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(other.font().pointSize(), 11);
  EXPECT_TRUE(other.font().bold() && other.font().underline() && !other.font().italic());
  EXPECT_EQ(other.palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
  // A placement written from one window puts another one at the same place.
  f.setGeometry(120, 80, 500, 460);
  f.ExIniFile1.WriteForm(u"P", u"W",
                         *std::make_unique<TQtWindowLink>(f, [&] { return f.geometry(); }));
  QWidget w;
  TQtWindowLink wl(w, [&] { return w.geometry(); });
  f.ExIniFile1.ReadForm(u"P", u"W", wl);
  EXPECT_EQ(w.geometry(), QRect(120, 80, 500, 460));
}

TEST_F(WindowTest, CloseWritesAllSixGroupsInOrder) {
  TForm1& f = Start();
  f.close();
  const QString ini = QString::fromUtf8(ReadFile(IniPath));
  const QStringList expected{QStringLiteral("[Form]"),
                             QStringLiteral("Info.Flags=0"),
                             QStringLiteral("Info.Show=1"),
                             QStringLiteral("Info.MaxX=-1"),
                             QStringLiteral("Info.MaxY=-1"),
                             QStringLiteral("Info.X=16"),
                             QStringLiteral("Info.Y=0"),
                             QStringLiteral("Info.XSize=426"),
                             QStringLiteral("Info.YSize=446"),
                             QStringLiteral("Scale=0"),
                             QStringLiteral(""),
                             QStringLiteral("[Items]"),
                             QStringLiteral("size=170"),
                             QStringLiteral(""),
                             QStringLiteral("[Mask]"),
                             QStringLiteral("check=1"),
                             QStringLiteral(""),
                             QStringLiteral("[Top]"),
                             QStringLiteral("check=0"),
                             QStringLiteral(""),
                             QStringLiteral("[Char]"),
                             QStringLiteral("size=8"),
                             QStringLiteral("")};
  EXPECT_EQ(ini, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  // "Scale" -1 is written back when nothing was chosen.
  Form.reset();
  WriteIni("[Form]\r\nScale=-1\r\n");
  Start().close();
  EXPECT_TRUE(QString::fromUtf8(ReadFile(IniPath)).contains(QStringLiteral("Scale=-1\r\n")));
}

TEST_F(WindowTest, StartUpErrorsAreShownAndTheWindowOpensWithTheStateReached) {
  const QString dic = Folder + QStringLiteral("TOVEK.dic");
  const QString pri = Folder + QStringLiteral("TOVEK.Pri");
  const QByteArray keepPri = ReadFile(pri);
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "loaded early" : "loaded in FormCreate");
    WriteFile(pri, keepPri);
    // A vault that does not decrypt: settings are in force, the book is empty, and
    // saving is refused so that the vault keeps the whole book.
    WriteFile(dic, QByteArray("@@@@"));
    WriteIni("[Char]\r\nsize=12\r\n");
    Messages.clear();
    TForm1& f = Start(early);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(f.TrackBar1->value(), 12);
    EXPECT_EQ(f.ListBox1->count(), 0);
    Messages.clear();
    f.SaveBtn->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ReadFile(dic), QByteArray("@@@@"));
    Form->close();
    Form.reset();
    // A line that stops LoadEntries: the entries before it are shown, saving is refused.
    WriteFile(dic, VaultOfText(u"A,1,2,3,4,5\r\nB,1,2,3,4,5\r\nC,too few\r\nD,1,2,3,4,5\r\n"));
    Messages.clear();
    TForm1& h = Start(early);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("リストのインデックスが範囲を超えています (2)"));
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(BookTitles(), ListTexts());
    const QByteArray partial = ReadFile(dic);
    h.SaveBtn->click();
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(ReadFile(dic), partial);
    Form->close();
    Form.reset();
    // Only the public key: reported, LoadSettings never ran, nothing is written.
    QFile::remove(pri);
    QFile::remove(IniPath);
    Messages.clear();
    TForm1& g = Start(early);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("TOVEK.Pri"))) << Messages[0].toStdString();
    EXPECT_FALSE(g.MaskCheck->isChecked());
    EXPECT_FALSE(QFile::exists(pri));
    Form->close();
    Form.reset();
    QFile::remove(dic);
  }
}

TEST_F(WindowTest, EarlyLoadGivesTheSameWindow) {
  MakeVault(kThree);
  WriteIni("[Mask]\r\ncheck=0\r\n");
  TForm1& f = Start(true);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                      QStringLiteral("ガンマ")}));
  EXPECT_EQ(BookTitles(), ListTexts());
  EXPECT_FALSE(f.MaskCheck->isChecked());
  EXPECT_FALSE(f.Core()->Modified());
  // The list follows the book from here on.
  UserSelect(1);
  f.SpinButton1DownClick();
  f.TitleEdit->setText(QStringLiteral("Delta"));
  f.AddBtnClick();
  EXPECT_EQ(BookTitles(), ListTexts());
  EXPECT_EQ(f.ListBox1->count(), 4);
  CloseAnswer = toolkit::TCloseAnswer::Save;
  EXPECT_TRUE(f.close());
  EXPECT_EQ(VaultEntries().size(), 4u);
}

TEST_F(WindowTest, ClosingWithUnsavedChangesAsks) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  const QByteArray vault = ReadFile(Folder + QStringLiteral("TOVEK.dic"));
  f.TitleEdit->setText(QStringLiteral("New"));
  f.AddBtn->click();
  CloseAnswer = toolkit::TCloseAnswer::Cancel;
  EXPECT_FALSE(f.close());
  EXPECT_EQ(CloseQuestions, 1);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(QFile::exists(IniPath));  // the close did not happen
  CloseAnswer = toolkit::TCloseAnswer::Discard;
  EXPECT_TRUE(f.close());
  EXPECT_EQ(ReadFile(Folder + QStringLiteral("TOVEK.dic")), vault);
  EXPECT_TRUE(QFile::exists(IniPath));
  Form.reset();
  TForm1& g = StartShown();
  EXPECT_EQ(g.ListBox1->count(), 3);  // the book as last saved
  g.TitleEdit->setText(QStringLiteral("New"));
  g.AddBtn->click();
  CloseAnswer = toolkit::TCloseAnswer::Save;
  EXPECT_TRUE(g.close());
  EXPECT_EQ(VaultEntries().size(), 4u);
  // Unchanged book: no question.
  Form.reset();
  CloseQuestions = 0;
  EXPECT_TRUE(StartShown().close());
  EXPECT_EQ(CloseQuestions, 0);
}

TEST_F(WindowTest, ASaveThatWouldBeRefusedIsNotOfferedAtClose) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  const QString csv = Folder + QStringLiteral("bad.csv");
  WriteFile(csv, QByteArray("One,1,p,,,\r\n\r\n"));
  DialogAnswer = csv;
  f.ImportBtn->click();  // fails: the book is partial, saving is refused
  ASSERT_EQ(Messages.size(), 1u);
  CloseAnswer = toolkit::TCloseAnswer::Cancel;
  EXPECT_FALSE(f.close());
  EXPECT_EQ(CloseQuestions, 1);
  EXPECT_FALSE(CloseOfferedSave);
  CloseAnswer = toolkit::TCloseAnswer::Discard;
  EXPECT_TRUE(f.close());
  EXPECT_EQ(VaultEntries().size(), 3u);
  // A whole book offers saving, as the default.
  Form.reset();
  TForm1& g = StartShown();
  g.TitleEdit->setText(QStringLiteral("New"));
  g.AddBtn->click();
  CloseAnswer = toolkit::TCloseAnswer::Discard;
  EXPECT_TRUE(g.close());
  EXPECT_TRUE(CloseOfferedSave);

  // The boxes themselves: the buttons offered and the default.
  auto captions = [](const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text();
    texts.sort();
    return texts;
  };
  const auto offered = toolkit::MakeCloseQuestion(nullptr, QStringLiteral("?"), true);
  EXPECT_EQ(captions(*offered),
            (QStringList{QStringLiteral("キャンセル"), QStringLiteral("保存しない"),
                         QStringLiteral("保存する")}));
  EXPECT_EQ(offered->defaultButton()->text(), QStringLiteral("保存する"));
  const auto refused = toolkit::MakeCloseQuestion(nullptr, QStringLiteral("?"), false);
  EXPECT_EQ(captions(*refused),
            (QStringList{QStringLiteral("キャンセル"), QStringLiteral("保存しない")}));
  EXPECT_EQ(refused->defaultButton()->text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(refused->escapeButton(), refused->defaultButton());
}

// The error box itself (no test handler): it opens over the main window, during
// start-up too, when the window is not yet shown.
TEST_F(WindowTest, ErrorBoxesOpenOverTheWindow) {
  toolkit::SetErrorHandler({});
  struct Seen {
    QWidget* parent = nullptr;
    QRect geometry;
    QString text;
  };
  std::vector<Seen> seen;
  // Answers each error box as soon as it is shown, noting where it was.
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.push_back({box->parentWidget(), box->frameGeometry(), box->text()});
      box->done(0);
    }
  });
  watcher.start();
  WriteIni("[Form]\r\nInfo.X=300\r\nInfo.Y=100\r\nInfo.XSize=710\r\nInfo.YSize=546\r\n");
  WriteFile(Folder + QStringLiteral("TOVEK.dic"), QByteArray("@@@@"));
  TForm1& f = Start(true);
  ASSERT_EQ(seen.size(), 1u);
  const QRect window(300, 100, 410, 446);
  EXPECT_EQ(seen[0].parent, &f);
  EXPECT_TRUE(window.contains(seen[0].geometry.center()))
      << seen[0].geometry.center().x() << "," << seen[0].geometry.center().y();
  // An error of a command of the shown window.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  DialogAnswer = Folder + QStringLiteral("missing.csv");
  f.ImportBtn->click();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].parent, &f);
  EXPECT_TRUE(f.geometry().contains(seen[1].geometry.center()));
}

TEST_F(WindowTest, AStartUpWorkerThatCannotMakeTheBookIsAnErrorNotAnEnd) {
  SetStartupCoreFactoryForTests(
      []() -> std::unique_ptr<TAccountCore> { throw Exception(TErrorKind::Internal, "no book"); });
  struct Restore {
    ~Restore() { SetStartupCoreFactoryForTests({}); }
  } restore;
  TForm1& f = Start(true);
  EXPECT_EQ(Messages, std::vector<QString>{QStringLiteral("no book")});
  ASSERT_NE(f.Core(), nullptr);
  // The window works on, and saving is refused: no keys were loaded.
  f.TitleEdit->setText(QStringLiteral("x"));
  f.AddBtn->click();
  EXPECT_EQ(f.ListBox1->count(), 1);
  f.SaveBtn->click();
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_FALSE(QFile::exists(Folder + QStringLiteral("TOVEK.dic")));
}

// Every number of the settings file, however large, gives a window that can be shown
// (the sanitizer build checks that no arithmetic on them overflows).
TEST_F(WindowTest, SettingsValuesAreHeldToWhatTheWindowCanShow) {
  const char* const values[] = {"2147483647", "-2147483648", "-1", "0", "99999999999"};
  const char* const entries[] = {"[Items]\r\nsize=%1\r\n",
                                 "[Char]\r\nsize=%1\r\n",
                                 "[Form]\r\nScale=%1\r\n",
                                 "[Form]\r\nInfo.Show=%1\r\nInfo.Flags=%1\r\n",
                                 "[Form]\r\nInfo.X=%1\r\nInfo.Y=%1\r\n",
                                 "[Form]\r\nInfo.XSize=%1\r\nInfo.YSize=%1\r\n",
                                 ("[Form]\r\nInfo.X=%1\r\nInfo.XSize=-%1\r\n"
                                  "Info.Y=-%1\r\nInfo.YSize=%1\r\n")};
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* entry : entries) {
    for (const char* value : values) {
      const QString ini = QString::fromLatin1(entry).arg(QString::fromLatin1(value));
      SCOPED_TRACE(ini.toStdString());
      WriteIni(ini.toLatin1().constData());
      TForm1& f = Start();
      f.show();
      EXPECT_TRUE(Messages.empty());
      EXPECT_GE(f.ListBox1Width(), 30);
      EXPECT_GE(f.PageControl1->width(), 230);
      EXPECT_TRUE(f.TrackBar1->value() >= 6 && f.TrackBar1->value() <= 20);
      EXPECT_EQ(f.ListBox1->font().pointSizeF(), f.TrackBar1->value());
      const QRect g = f.normalGeometry().isValid() ? f.normalGeometry() : f.geometry();
      EXPECT_TRUE(screen.intersects(g))
          << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
      EXPECT_LE(g.width(), QWIDGETSIZE_MAX);
      f.close();  // writes the settings back
      EXPECT_TRUE(Messages.empty());
      Form.reset();
    }
  }
  // The case that overflowed: the list as wide as the file says is held to the window.
  WriteIni("[Items]\r\nsize=2147483647\r\n");
  TForm1& f = Start();
  EXPECT_EQ(f.ListBox1Width(), 410 - 3 - 230);
  EXPECT_EQ(f.ListBox1->geometry(), QRect(0, 0, 177, 446));
}

// A placement outside every screen (another monitor's, say) is brought onto the
// nearest screen; one on a screen stays exactly as read, and is written back so.
TEST_F(WindowTest, APlacementOutsideEveryScreenComesOntoTheNearest) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  WriteIni("[Form]\r\nInfo.X=5000\r\nInfo.Y=5000\r\nInfo.XSize=5410\r\nInfo.YSize=5446\r\n");
  TForm1& f = Start();
  EXPECT_EQ(f.geometry(), QRect(screen.right() + 1 - 410, screen.bottom() + 1 - 446, 410, 446));
  Form->close();
  Form.reset();
  const char* kept =
      "[Form]\r\nInfo.Flags=0\r\nInfo.Show=1\r\nInfo.MaxX=-1\r\nInfo.MaxY=-1\r\n"
      "Info.X=-20\r\nInfo.Y=37\r\nInfo.XSize=431\r\nInfo.YSize=520\r\n";
  WriteIni(kept);
  TForm1& g = Start();
  EXPECT_EQ(g.geometry(), QRect(-20, 37, 451, 483));
  g.close();
  EXPECT_TRUE(QString::fromUtf8(ReadFile(IniPath)).startsWith(QString::fromLatin1(kept)));
}

// Stay-on-top changes the window as it is, without making it anew (a new window took
// its client position for the frame's and crept at every start).
TEST_F(WindowTest, TopKeepsTheWindowWhereItIs) {
  WriteIni(
      "[Form]\r\nInfo.X=100\r\nInfo.Y=50\r\nInfo.XSize=510\r\nInfo.YSize=496\r\n"
      "[Top]\r\ncheck=1\r\n");
  TForm1& f = Start();
  EXPECT_EQ(f.geometry(), QRect(100, 50, 410, 446));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  const WId id = f.winId();
  f.TopCheck->setChecked(false);
  EXPECT_FALSE(f.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  f.TopCheck->setChecked(true);
  EXPECT_TRUE(f.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(f.winId(), id);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.geometry(), QRect(100, 50, 410, 446));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(tovek);
  toolkit::EnsureFonts();
  if (!toolkit::ApplyStyle(QStringLiteral("Glow"))) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  // One key pair for every test.
  QTemporaryDir keys;
  gKeyFolder = keys.path() + QLatin1Char('/');
  {
    TAccountCore core(U16FromQString(gKeyFolder));
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }
  return RUN_ALL_TESTS();
}
