// The window's settings file: read as written, held to what the window can show,
// written in full at close; the placement and stay-on-top read from it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/QtLinks.h"

#include "tests/app/WindowFixture.h"

namespace windowtest {
namespace {

TEST_F(WindowTest, SettingsAreReadAsWritten) {
  struct Case {
    const char* ini;
    int scaleIndex;
    const char* scaleText;
    int pixelsPerInch;  // the scale shown is the scale applied
    int trackBar;
    bool mask;
  };
  const Case cases[] = {
      {"[Form]\r\nScale=3\r\n", 3, "175%", 168, 8, true},
      {"[Form]\r\nScale=-1\r\n", -1, "ScaleComboBox", 96, 8, true},
      {"[Form]\r\nScale=9\r\n", -1, "", 96, 8, true},
      {"[Char]\r\nsize=30\r\n", 0, "100%", 96, 20, true},
      {"[char]\r\nSIZE=2\r\n", 0, "100%", 96, 6, true},
      {"[Mask]\r\ncheck=0\r\n", 0, "100%", 96, 8, false},
      {"[Char]\r\nsize=abc\r\n", 0, "100%", 96, 8, true},
  };
  for (const Case& c : cases) {
    WriteIni(c.ini);
    TForm1& f = Start();
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(f.ScaleComboBox->currentIndex(), c.scaleIndex);
    EXPECT_EQ(f.ScaleComboBox->currentText(), QString::fromUtf8(c.scaleText));
    EXPECT_EQ(f.PixelsPerInch(), c.pixelsPerInch);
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
  EXPECT_EQ(f.ListBox1->geometry(), QRect(0, 23, 177, 423));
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

// A settings file at the reader's limit that the window's own entries would make
// larger: the close says so and leaves the file as it was, and every later start still
// reads it without an error.
TEST_F(WindowTest, ASettingsFileAtTheLimitIsNeverMadeUnreadable) {
  const QByteArray head("[Other]\r\nv=");
  const QByteArray tail("\r\n\r\n");
  const QByteArray full = head + QByteArray((1 << 20) - head.size() - tail.size(), 'x') + tail;
  WriteFile(IniPath, full);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Messages.clear();
    TForm1& f = Start();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(f.close());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].contains(IniPath)) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("ファイルが大きすぎます。")));
    EXPECT_EQ(ReadFile(IniPath), full);
    Form.reset();
  }
}
}  // namespace
}  // namespace windowtest
