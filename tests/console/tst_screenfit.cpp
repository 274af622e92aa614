// Every window fits the screen it opens on, title bar and borders included:
// the console, the guide, the survey window, the pre-show check, the import's
// summary, the cards' print dialog, the remote window and the board, on
// laptop screens at 100 % and 200 %. The screens are the offscreen
// platform's; each screen runs in a child process of its own, since a
// process keeps the screens it started with.
#include "ConsoleFixture.h"
#include "LoopbackOnly.h"
#include "board/ui/BeamerWindow.h"
#include "console/ui/HelpWindow.h"
#include "console/ui/MainMenuBar.h"
#include "console/ui/QuestionTransfer.h"
#include "console/ui/TechnikCheck.h"
#include "remote/ui/RemoteWindow.h"
#include "survey/ui/SurveyWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// A frame as window managers draw it: a title bar and thin borders.
constexpr QMargins someFrame(4, 30, 4, 4);

QString fits(QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect framed = window->frameGeometry();
    const QSize needed = window->size().grownBy(someFrame);
    if (area.contains(framed) && needed.width() <= area.width() && needed.height() <= area.height())
        return {};
    return u"%1 at %2,%3 %4x%5 does not fit %6x%7"_s.arg(window->windowTitle())
        .arg(framed.x())
        .arg(framed.y())
        .arg(window->width())
        .arg(window->height())
        .arg(area.width())
        .arg(area.height());
}

// Whether the modal window that `open` shows fits, once it has been placed;
// it is closed again as by Escape.
QString modalFits(const std::function<void()> &open)
{
    QString result = u"no window opened"_s;
    QTimer look;
    look.setInterval(50);
    int seen = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Once the placing after its show has run.
        if (++seen < 8)
            return;
        look.stop();
        result = fits(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    look.start();
    open();
    return result;
}
} // namespace

class tst_ScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void windowsFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scale");
        for (const QSize size : {QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080)}) {
            for (int scale : {1, 2}) {
                QTest::newRow(qPrintable(
                    u"%1x%2 at %3 %"_s.arg(size.width()).arg(size.height()).arg(scale * 100)))
                    << size.width() << size.height() << scale;
            }
        }
    }
    void windowsFit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, scale);
        QTemporaryDir dir;
        const QString config = dir.filePath(u"screen.json"_s);
        writeFile(config, u"{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, "
                          u"\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                          u"\"logicalBaseDpi\": 96, \"dpr\": %3}]}"_s.arg(width)
                              .arg(height)
                              .arg(scale)
                              .toUtf8());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
        env.insert(u"SCREEN_FIT_CHILD"_s, u"1"_s);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"openOnThisScreen"_s});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
    }

    // In the child: the program's windows on the one screen it was given.
    void openOnThisScreen()
    {
        if (!qEnvironmentVariableIsSet("SCREEN_FIT_CHILD"))
            QSKIP("runs in the child process of windowsFit");
        QScreen *screen = QGuiApplication::primaryScreen();
        ConsoleServices services;
        services.remoteAddresses = loopbackOnly;
        ConsoleFixture f({}, services);
        MainWindow &console = *f.window;
        console.fitOnScreen(screen);
        QCOMPARE(fits(&console), QString());
        const QRect area = screen->availableGeometry();
        const QSize design(MainWindow::designSize.width(),
                           MainWindow::designSize.height() + console.menuBar()->height());
        if (area.width() >= 1400 && area.height() >= 800) // room to spare
            QCOMPARE(console.size(), design);
        // Its controls are within the window: the second game name too.
        const QRect field(console.gameName2Field->mapTo(&console, QPoint()),
                          console.gameName2Field->size());
        QVERIFY2(console.rect().contains(field), "the second game name is cut off");

        MainMenuBar::shared()->HelpGuide->trigger();
        const auto openGuide = [] {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                if (auto *guide = qobject_cast<HelpWindow *>(w); guide && guide->isVisible())
                    return guide;
            }
            return static_cast<HelpWindow *>(nullptr);
        };
        QTRY_VERIFY(openGuide());
        HelpWindow *guide = openGuide();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        QCOMPARE(fits(guide), QString());

        f.window->fileActions().openSurvey();
        SurveyWindow *survey = f.window->fileActions().surveyWindow();
        QVERIFY(QTest::qWaitForWindowExposed(survey));
        QCOMPARE(fits(survey), QString());

        TechnikCheck *check = console.openTechnikCheck();
        QVERIFY(QTest::qWaitForWindowExposed(check));
        QTRY_COMPARE(fits(check), QString());
        check->close();

        // The import's summary at its longest: every list full, the game names.
        QuestionImport::Result imported;
        for (int i = 0; i < 3 * QuestionTransfer::skippedLinesShown; ++i) {
            imported.skipped << u"Zeile %1: Anzahl 120 liegt nicht zwischen 1 und 99"_s.arg(i + 2);
            imported.shortened << u"Zeile %1: „%2…“"_s.arg(i + 2).arg(
                u"Lange Frage "_s.repeated(4));
        }
        imported.hasGameNames = true;
        imported.gameName1 = u"Die große Hochzeits-"_s;
        imported.gameName2 = u"Umfrage von Anna und Ben"_s;
        QCOMPARE(modalFits([&] {
                     QuestionTransfer::askImport(&console, imported, u"Hochzeit.csv"_s, 120);
                 }),
                 QString());

        QCOMPARE(modalFits([] { MainMenuBar::shared()->FilePrintCards->trigger(); }), QString());

        RemoteWindow *remote = console.openRemote();
        QVERIFY(QTest::qWaitForWindowExposed(remote));
        QTRY_COMPARE(fits(remote), QString());
        remote->close();

        // The board as it opens, windowed, on the only screen.
        console.playOpenWindow_Action();
        BeamerWindow *board = console.beamerWindow();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QTRY_COMPARE(fits(board), QString());
    }
};

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
