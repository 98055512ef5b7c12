// Qt Test cases on the Windows platform plugin: the widgets, input, clipboard and fonts
// the password book relies on.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

class TestWidgets : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QVERIFY(fusion);
    QApplication::setStyle(fusion);
  }

  void windowIsExposed() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  void typingIntoALineEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("ascii") << QStringLiteral("secret 123");
    QTest::newRow("latin-1") << QStringLiteral("p\u00E4ss\u00DFw\u00F6rd");
    QTest::newRow("japanese") << QStringLiteral("\u30D1\u30B9");
  }
  void typingIntoALineEdit() {
    QFETCH(QString, typed);
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // keyClicks knows only ASCII and a few Latin-1 keys: other characters come as key
    // events that carry their text, as an input method delivers them.
    for (const QChar c : typed) {
      if (c.unicode() < 0x80)
        QTest::keyClick(&edit, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(edit.text(), typed);
    QVERIFY(edit.displayText() != typed);
  }

  void buttonClick() {
    QPushButton button(QStringLiteral("OK"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
  }

  void clipboardRoundTrip() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = QStringLiteral("copied \u00E9\u30D1");
    clipboard->setText(text);
    QTRY_COMPARE(clipboard->text(), text);
    clipboard->clear();
    QTRY_VERIFY(clipboard->text().isEmpty());
  }

  void fontsAreAvailable() {
    QVERIFY(!QFontDatabase::families().isEmpty());
    const QFontMetrics metrics(QApplication::font());
    QVERIFY(metrics.height() > 0);
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("TOVEK")) > 0);
  }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
