// The window when another program (tovek-cli, a second window) changed the vault file
// after this window loaded or saved it: every command that writes the file asks first,
// and each answer does what it says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "platform/FileLock.h"
#include "tests/app/WindowFixture.h"

namespace windowtest {
namespace {

using toolkit::TChangedAnswer;

// The window opened on a vault of two entries.
class VaultChangedTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MakeVault({Entry("Alpha"), Entry("Beta")});
    Start();
  }
};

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
    MakeVault({Entry("Alpha"), Entry("Beta")});
    Start();
    Questions.clear();
    Form->ListBox1->setCurrentRow(0);  // the views show Alpha
    AddInWindow("Mine");
    MakeVault({Entry("Theirs")});  // tovek-cli import, say
    const QByteArray theirs = VaultFile();
    ChangedAnswer = k.answer;
    Form->SaveBtn->click();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(Folder + QStringLiteral("TOVEK.dic")))
        << Questions[0].toStdString();
    EXPECT_EQ(ListTexts(), k.list);
    EXPECT_EQ(VaultTitles(), k.vault);
    EXPECT_EQ(Form->Core().Modified(), k.modified);
    EXPECT_EQ(Form->isWindowModified(), k.modified);
    // Reloaded, the views no longer show an entry of the book that was dropped.
    EXPECT_EQ(Form->TitleLabel->text(),
              k.answer == TChangedAnswer::Reload ? QString() : QStringLiteral("Alpha"));
    EXPECT_EQ(Form->IDView->text().isEmpty(), k.answer == TChangedAnswer::Reload);
    if (k.answer != TChangedAnswer::Overwrite) {
      EXPECT_EQ(VaultFile(), theirs);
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
  MakeVault({Entry("Theirs"), Entry("Other")});
  const QByteArray theirs = VaultFile();
  ChangedAnswer = TChangedAnswer::Cancel;

  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 1u);

  Form->ListBox1->setCurrentRow(0);
  Form->ListBox1DragDrop(Form->ListBox1,
                         Form->ListBox1->visualItemRect(Form->ListBox1->item(1)).center());
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_EQ(ListTexts(), (QStringList{"Beta", "Alpha"}));  // moved, not saved

  DialogAnswer = Folder + QStringLiteral("in.csv");
  QFile csv(*DialogAnswer);
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("Imported,1,2,3,4,5\r\n");
  csv.close();
  Form->ImportBtn->click();
  EXPECT_EQ(Questions.size(), 3u);
  EXPECT_EQ(ListTexts(), (QStringList{"Imported"}));  // imported, not saved

  CloseAnswer = toolkit::TCloseAnswer::Save;
  EXPECT_FALSE(Form->close());  // the window stays open, the change unsaved
  EXPECT_EQ(Questions.size(), 4u);
  EXPECT_TRUE(Form->Core().Modified());

  EXPECT_EQ(VaultFile(), theirs);
  EXPECT_TRUE(Messages.empty());
  // Overwrite at close: written, and the window closes.
  ChangedAnswer = TChangedAnswer::Overwrite;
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
  ChangedAnswer = TChangedAnswer::Reload;
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_TRUE(ListTexts().isEmpty());  // the book of no file is empty
  MakeVault({Entry("New")});
  AddInWindow("Mine");
  ChangedAnswer = TChangedAnswer::Cancel;
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 3u);
  EXPECT_EQ(VaultTitles(), (QStringList{"New"}));
}

// The question itself: three buttons, Cancel the default and the Escape answer.
TEST_F(VaultChangedTest, TheQuestionDefaultsToCancel) {
  const toolkit::seams::TAskChangedSeam realQuestion({});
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

// "上書きする" replaces the file the question was about: when another program saved
// once more while the question was open, that change is asked about too.
TEST_F(VaultChangedTest, OverwriteAsksAgainWhenTheFileChangedWhileAsking) {
  AddInWindow("Mine");
  MakeVault({Entry("Theirs")});
  const toolkit::seams::TAskChangedSeam ask([&](QWidget*, const QString& text) {
    Questions.push_back(text);
    if (Questions.size() == 1) MakeVault({Entry("Theirs again")});  // while it is open
    return TChangedAnswer::Overwrite;
  });
  Form->SaveBtn->click();
  EXPECT_EQ(Questions.size(), 2u);
  EXPECT_EQ(VaultTitles(), (QStringList{"Alpha", "Beta", "Mine"}));
  EXPECT_FALSE(Form->Core().Modified());
  EXPECT_TRUE(Messages.empty());
}

// While another program holds the lock, a save waits for it with the window alive:
// its events (painting, timers) are handled meanwhile, and the message comes after.
TEST_F(VaultChangedTest, AWriterWaitingForTheLockKeepsTheWindowAlive) {
  platform::TFileLock held;
  ASSERT_EQ(held.TryLock(U16FromQString(Folder + QStringLiteral("TOVEK.lock"))), 0);
  Form->Core().SetLockWait(std::chrono::milliseconds(600));
  bool handled = false;
  QTimer::singleShot(100, [&] { handled = true; });
  AddInWindow("Mine");
  Form->SaveBtn->click();
  EXPECT_TRUE(handled);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("保存できません"))) << Messages[0].toStdString();
  EXPECT_TRUE(Messages[0].contains(Folder + QStringLiteral("TOVEK.lock")));
  EXPECT_EQ(VaultTitles(), (QStringList{"Alpha", "Beta"}));
  held.Unlock();
  Form->SaveBtn->click();
  EXPECT_EQ(VaultTitles(), (QStringList{"Alpha", "Beta", "Mine"}));
}
}  // namespace
}  // namespace windowtest
