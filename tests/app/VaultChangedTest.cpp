// The window when another program (tovek-cli, a second window) changed the vault file
// after this window loaded or saved it: every command that writes the file asks first,
// and each answer does what it says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/Toolkit.h"
#include "app/Unit1.h"
#include "core/AccountCore.h"
#include "platform/ProgramFolder.h"
#include "support/TestSeams.h"

namespace {

using toolkit::TChangedAnswer;

TIDRec Entry(const char* title) {
  const std::u16string t = U16FromQString(QString::fromUtf8(title));
  return TIDRec{t, u"id", u"pw", u"", u"", u""};
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VaultChangedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Keys = new QTemporaryDir;
    TAccountCore core(U16FromQString(Keys->path() + QLatin1Char('/')));
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }
  static void TearDownTestSuite() {
    delete Keys;
    Keys = nullptr;
  }

  void SetUp() override {
    Folder = FDir.path() + QLatin1Char('/');
    for (const char* name : {"TOVEK.Pub", "TOVEK.Pri"}) {
      QFile::copy(Keys->path() + QLatin1Char('/') + QLatin1String(name),
                  Folder + QLatin1String(name));
    }
    FProgramFolder.emplace(U16FromQString(Folder));
    toolkit::SetErrorHandler([this](const QString& m) { Messages.push_back(m); });
    toolkit::SetAskChangedForTests([this](QWidget*, const QString& text) {
      Questions.push_back(text);
      return Answer;
    });
    toolkit::SetAskCloseForTests([this](QWidget*, const QString&, bool) { return CloseAnswer; });
    toolkit::SetFileDialogForTests(
        [this](QWidget*, toolkit::TFileDialogKind) { return std::optional<QString>(Csv); });
    Save({Entry("Alpha"), Entry("Beta")});
    Form = std::make_unique<TForm1>();
  }
  void TearDown() override {
    CloseAnswer = toolkit::TCloseAnswer::Discard;
    Form->close();
    Form.reset();
    toolkit::SetErrorHandler({});
    toolkit::SetAskChangedForTests({});
    toolkit::SetAskCloseForTests({});
    toolkit::SetFileDialogForTests({});
    FProgramFolder.reset();
  }

  std::unique_ptr<TAccountCore> Open() {
    auto core = std::make_unique<TAccountCore>(U16FromQString(Folder));
    core->LoadKeys(TKeyMode::LoadOnly);
    core->OpenBook();
    return core;
  }
  // Another program saves this book.
  void Save(const std::vector<TIDRec>& entries) {
    auto core = Open();
    core->IDRec().ClearBook();
    for (const TIDRec& e : entries) core->IDRec().AddEntry(e);
    core->SaveVault(TSaveMode::Overwrite);
  }
  QStringList VaultTitles() {
    QStringList titles;
    const auto core = Open();
    for (const TIDRec& e : core->IDRec().Entries()) titles << QStringFromU16(e.Title);
    return titles;
  }
  QStringList ListTexts() const {
    QStringList texts;
    for (int i = 0; i < Form->ListBox1->count(); ++i) texts << Form->ListBox1->item(i)->text();
    return texts;
  }
  QByteArray Vault() const { return ReadFile(Folder + QStringLiteral("TOVEK.dic")); }
  void AddInWindow(const char* title) {
    Form->TitleEdit->setText(QString::fromUtf8(title));
    Form->AddBtn->click();
  }

  static QTemporaryDir* Keys;
  QTemporaryDir FDir;
  QString Folder;
  std::optional<platform::TScopedProgramFolder> FProgramFolder;
  QString Csv;
  std::unique_ptr<TForm1> Form;
  std::vector<QString> Messages;
  std::vector<QString> Questions;
  TChangedAnswer Answer = TChangedAnswer::Cancel;
  toolkit::TCloseAnswer CloseAnswer = toolkit::TCloseAnswer::Cancel;
};

QTemporaryDir* VaultChangedTest::Keys = nullptr;

TEST_F(VaultChangedTest, UnchangedVaultIsSavedWithoutAQuestion) {
  AddInWindow("Mine");
  Form->SaveBtn->click();
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(VaultTitles(), (QStringList{"Alpha", "Beta", "Mine"}));
  // Saved once, the window's own save is what it compares with next time.
  AddInWindow("More");
  Form->SaveBtn->click();
  EXPECT_TRUE(Questions.empty());
  EXPECT_TRUE(Messages.empty());
}

TEST_F(VaultChangedTest, EachAnswerToTheQuestion) {
  struct Case {
    TChangedAnswer answer;
    QStringList list;   // the window's list afterwards
    QStringList vault;  // the vault file's book afterwards
    bool modified;
  };
  const std::vector<Case> cases = {
      {TChangedAnswer::Cancel, {"Alpha", "Beta", "Mine"}, {"Theirs"}, true},
      {TChangedAnswer::Reload, {"Theirs"}, {"Theirs"}, false},
      {TChangedAnswer::Overwrite, {"Alpha", "Beta", "Mine"}, {"Alpha", "Beta", "Mine"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.answer));
    Form.reset();
    Save({Entry("Alpha"), Entry("Beta")});
    Form = std::make_unique<TForm1>();
    Questions.clear();
    AddInWindow("Mine");
    Save({Entry("Theirs")});  // tovek-cli import, say
    const QByteArray theirs = Vault();
    Answer = k.answer;
    Form->SaveBtn->click();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(Folder + QStringLiteral("TOVEK.dic")))
        << Questions[0].toStdString();
    EXPECT_EQ(ListTexts(), k.list);
    EXPECT_EQ(VaultTitles(), k.vault);
    EXPECT_EQ(Form->Core()->Modified(), k.modified);
    if (k.answer != TChangedAnswer::Overwrite) {
      EXPECT_EQ(Vault(), theirs);
    }
    EXPECT_TRUE(Messages.empty());
    // Once reloaded or overwritten, the next save asks no more.
    if (k.answer != TChangedAnswer::Cancel) {
      AddInWindow("After");
      Form->SaveBtn->click();
      EXPECT_EQ(Questions.size(), 1u);
      EXPECT_EQ(VaultTitles().last(), QStringLiteral("After"));
    }
  }
}

// Every command that writes the vault asks: 保存, a drag-and-drop move, an import and the
// save offered at close. Cancelled, none of them writes.
TEST_F(VaultChangedTest, EveryWritingCommandAsks) {
  Save({Entry("Theirs"), Entry("Other")});
  const QByteArray theirs = Vault();
  Answer = TChangedAnswer::Cancel;

  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 1u);

  Form->ListBox1->setCurrentRow(0);
  Form->ListBox1DragDrop(Form->ListBox1,
                         Form->ListBox1->visualItemRect(Form->ListBox1->item(1)).center());
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_EQ(ListTexts(), (QStringList{"Beta", "Alpha"}));  // moved, not saved

  Csv = Folder + QStringLiteral("in.csv");
  QFile csv(Csv);
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("Imported,1,2,3,4,5\r\n");
  csv.close();
  Form->ImportBtn->click();
  EXPECT_EQ(Questions.size(), 3u);
  EXPECT_EQ(ListTexts(), (QStringList{"Imported"}));  // imported, not saved

  CloseAnswer = toolkit::TCloseAnswer::Save;
  EXPECT_FALSE(Form->close());  // the window stays open, the change unsaved
  EXPECT_EQ(Questions.size(), 4u);
  EXPECT_TRUE(Form->Core()->Modified());

  EXPECT_EQ(Vault(), theirs);
  EXPECT_TRUE(Messages.empty());
  // Overwrite at close: written, and the window closes.
  Answer = TChangedAnswer::Overwrite;
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(VaultTitles(), (QStringList{"Imported"}));
}

// A vault removed, or created where there was none, counts as changed too.
TEST_F(VaultChangedTest, VaultThatDisappearedOrAppeared) {
  QFile::remove(Folder + QStringLiteral("TOVEK.dic"));
  AddInWindow("Mine");
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 1u);
  EXPECT_FALSE(QFile::exists(Folder + QStringLiteral("TOVEK.dic")));
  Answer = TChangedAnswer::Reload;
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_TRUE(ListTexts().isEmpty());  // the book of no file is empty
  Save({Entry("New")});
  AddInWindow("Mine");
  Answer = TChangedAnswer::Cancel;
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 3u);
  EXPECT_EQ(VaultTitles(), (QStringList{"New"}));
}

// The question itself: three buttons, Cancel the default and the Escape answer.
TEST_F(VaultChangedTest, TheQuestionDefaultsToCancel) {
  toolkit::SetAskChangedForTests({});
  QString defaultText, escapeText;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    defaultText = box->defaultButton()->text();
    escapeText = box->escapeButton()->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(toolkit::AskVaultChanged(Form.get(), QStringLiteral("?")), TChangedAnswer::Cancel);
  buttons.sort();
  QStringList expected{"キャンセル", "上書きする", "読み込み直す"};
  expected.sort();
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(defaultText, QStringLiteral("キャンセル"));
  EXPECT_EQ(escapeText, QStringLiteral("キャンセル"));
}

}  // namespace
