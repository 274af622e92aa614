#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "console/ui/HelpWindow.h"
#include "console/ui/MainMenuBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

using namespace Qt::Literals::StringLiterals;

namespace {

QString guideText()
{
    QFile file(u":/guide/Anleitung.md"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the guide quotes as the program's own captions: everything in „…“.
QStringList quotedCaptions(const QString &guide)
{
    QStringList captions;
    static const QRegularExpression quoted(u"„([^“]+)“"_s);
    for (auto it = quoted.globalMatch(guide); it.hasNext();)
        captions << it.next().captured(1).simplified();
    captions.removeDuplicates();
    return captions;
}

QString withoutAccessKey(QString text)
{
    return text.remove(QRegularExpression(u"&(?=\\S)"_s)).simplified();
}

// Every caption a host can see in `root` and below: menus and their items,
// buttons, labels, tabs, list headings and window titles.
void collectCaptions(QWidget *root, QStringList &captions)
{
    captions << root->windowTitle();
    const auto actions = root->findChildren<QAction *>();
    for (const QAction *action : actions)
        captions << withoutAccessKey(action->text());
    for (const QMenu *menu : root->findChildren<QMenu *>())
        captions << withoutAccessKey(menu->title());
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        captions << withoutAccessKey(button->text());
    for (const QLabel *label : root->findChildren<QLabel *>())
        captions << label->text().simplified();
    for (const QTabBar *tabs : root->findChildren<QTabBar *>())
        for (int i = 0; i < tabs->count(); ++i)
            captions << withoutAccessKey(tabs->tabText(i));
    for (const QHeaderView *header : root->findChildren<QHeaderView *>()) {
        const QAbstractItemModel *model = header->model();
        for (int i = 0; model && i < model->columnCount(); ++i)
            captions << model->headerData(i, header->orientation()).toString();
    }
}

// The string literals of the program's sources: the texts of message boxes
// and dialogs that only exist while they are shown; and the phone page.
QString sourceLiterals()
{
    QString all;
    const QString src = qEnvironmentVariable("REGIEMONITOR_TEST_SOURCE_DIR") + u"/../src"_s;
    QDirIterator it(src, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    static const QRegularExpression literal(u"u\"((?:[^\"\\\\]|\\\\.)*)\"_s"_s);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(code); m.hasNext();)
            all += m.next().captured(1) + u'\n';
    }
    // The phone page of the remote control speaks to the host as well.
    for (const QString &page : {u":/remote/index.html"_s, u":/remote/phone.js"_s,
                                u":/guests/index.html"_s, u":/guests/gast.js"_s}) {
        QFile file(page);
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

bool containsCaption(const QStringList &captions, const QString &wanted)
{
    return std::any_of(captions.begin(), captions.end(),
                       [&](const QString &caption) { return caption.contains(wanted); });
}

// The guide's window, once it is shown.
HelpWindow *shownGuide()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<HelpWindow *>(w); h && h->isVisible())
            return h;
    return nullptr;
}

} // namespace

class GuideTest : public QObject
{
    Q_OBJECT

private slots:
    void guideIsPartOfTheProgram()
    {
        const QString guide = guideText();
        QVERIFY(guide.startsWith(u"# Regiemonitor – Anleitung"_s));
        // Every picture it shows is compiled in too.
        static const QRegularExpression picture(u"!\\[[^\\]]*\\]\\(([^)]+)\\)"_s);
        int pictures = 0;
        for (auto it = picture.globalMatch(guide); it.hasNext(); ++pictures) {
            const QString name = it.next().captured(1);
            QVERIFY2(!QImage(u":/guide/"_s + name).isNull(), qPrintable(name));
        }
        QVERIFY(pictures >= 3);

        // It speaks to the host as every message of the program does; only
        // the show's own phrase and the example questions say "Sie".
        static const QRegularExpression polite(u"\\b(Sie|Ihnen|Ihre[mnrs]?)\\b"_s);
        for (const QString &line : guide.split(u'\n')) {
            if (!line.contains(u"ennen Sie e"_s))
                QVERIFY2(!polite.match(line).hasMatch(), qPrintable(line));
        }
    }

    // F1 opens the guide in a window of the program, with its pictures.
    void f1OpensTheGuideWithItsPictures()
    {
        ConsoleFixture console;
        QTest::keyClick(console.window, Qt::Key_F1);
        HelpWindow *help = nullptr;
        QTRY_VERIFY((help = shownGuide()));
        QTextDocument *document = help->browser()->document();
        QVERIFY(document->toPlainText().contains(u"Während der Show"_s));
        // The browser resolves each picture against the guide's place in
        // the resources: a broken name would show an empty frame.
        int images = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QUrl url =
                    help->browser()->source().resolved(QUrl(format.toImageFormat().name()));
                const QVariant image =
                    help->browser()->loadResource(QTextDocument::ImageResource, url);
                QVERIFY2(!image.isNull(), qPrintable(url.toString()));
                ++images;
            }
        }
        QVERIFY(images >= 3);
        // Asked again, the same window comes to the front.
        QTest::keyClick(console.window, Qt::Key_F1);
        int helpWindows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            helpWindows += qobject_cast<HelpWindow *>(w) && w->isVisible();
        QCOMPARE(helpWindows, 1);
        help->close();
    }

    // The guide opens within the screen, its pictures no wider than its
    // text column at any window width, and Esc closes it.
    void guideWindowFitsTheScreen()
    {
        ConsoleFixture console;
        QTest::keyClick(console.window, Qt::Key_F1);
        HelpWindow *help = nullptr;
        QTRY_VERIFY((help = shownGuide()));
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect screen = help->screen()->availableGeometry();
        QVERIFY2(screen.contains(help->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(help->frameGeometry().x())
                                .arg(help->frameGeometry().y())
                                .arg(help->frameGeometry().width())
                                .arg(help->frameGeometry().height())));

        QTextBrowser *browser = help->browser();
        for (const int width : {help->width(), 600}) {
            help->resize(width, help->height());
            QTRY_COMPARE(help->width(), width);
            QCoreApplication::processEvents();
            int pictures = 0;
            QTextDocument *document = browser->document();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    if (!format.isImageFormat())
                        continue;
                    ++pictures;
                    const double shown = format.toImageFormat().width();
                    QVERIFY2(shown > 0 && shown <= browser->viewport()->width(),
                             qPrintable(u"%1 > %2"_s.arg(shown).arg(browser->viewport()->width())));
                }
            }
            QVERIFY(pictures >= 3);
            QVERIFY2(browser->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QString::number(width)));
        }

        const QPointer<HelpWindow> guide = help;
        QTest::keyClick(browser, Qt::Key_Escape);
        QTRY_VERIFY(!guide || !guide->isVisible());
    }

    void escapeClosesTheTechnikCheck()
    {
        ConsoleFixture console;
        console.window->findChild<QPushButton *>(u"technikCheckButton"_s)->click();
        QWidget *check = nullptr;
        QTRY_VERIFY((check = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == u"Technik-Check"_s)
                    return w;
            return static_cast<QWidget *>(nullptr);
        }()));
        QVERIFY(QTest::qWaitForWindowExposed(check));
        const QPointer<QWidget> open = check;
        QTest::keyClick(check, Qt::Key_Escape);
        QTRY_VERIFY(!open || !open->isVisible());
    }

    void aboutNamesVersionDataFolderAndKeptFiles()
    {
        ConsoleFixture console;
        const QString kept = console.folder.filePath(u"database.dat.unreadable-20261224-183005"_s);
        writeFile(kept, "kaputt");
        writeFile(console.folder.filePath(u"database.dat.Kopie"_s), "von Hand");
        ModalAnswerer answerer;
        MainMenuBar::shared()->HelpAbout->trigger();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().contains(u"1.0.0"_s));
        const QString info = answerer.informativeTexts.first();
        QVERIFY(info.contains(QDir::toNativeSeparators(console.folder.path())));
        QVERIFY2(info.contains(QDir::toNativeSeparators(kept)), qPrintable(info));
        QVERIFY(!info.contains(u"Kopie"_s));
    }

    // Every caption the guide quotes is one the host finds in the program.
    void captionsOfTheGuideExistInTheProgram()
    {
        ConsoleFixture console;
        // The windows the guide describes, opened as the host opens them.
        console.window->findChild<QPushButton *>(u"technikCheckButton"_s)->click();
        console.window->findChild<QPushButton *>(u"surveyButton"_s)->click();
        QStringList captions;
        for (QWidget *window : QApplication::topLevelWidgets())
            collectCaptions(window, captions);
        // Texts of boxes and dialogs that only exist while shown.
        const QString literals = sourceLiterals();
        QStringList missing;
        for (const QString &caption : quotedCaptions(guideText()))
            if (!containsCaption(captions, caption) && !literals.contains(caption))
                missing << caption;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u" | "_s)));
    }
};

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"
