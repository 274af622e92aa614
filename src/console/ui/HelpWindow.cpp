/*
 * Builds the in-program guide window. A text browser loads the Markdown guide from the resources,
 * and its unbreakable blocks are made to wrap. An event filter on the browser's viewport rescales
 * the pictures to the text column's width whenever the viewport resizes. showGuide keeps a single
 * window per run through a guarded pointer, and showAbout builds the about box from the version,
 * the data folder and the kept files.
 */
#include "HelpWindow.h"

#include "common/ui/ScreenRoom.h"
#include "questions/App.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

const QString HelpWindow::guideSource = u"qrc:/guide/Anleitung.md"_s;

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), mbrowser(new QTextBrowser)
{
    setWindowTitle(u"Anleitung – Regiemonitor"_s);
    // The window is deleted when closed; the QPointer in showGuide then turns null, so the next
    // call builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The guide is read offline; links to web pages are not followed.
    mbrowser->setOpenExternalLinks(false);
    // Loaded before the loop below, which edits the blocks the Markdown produced.
    mbrowser->setSource(QUrl(guideSource), QTextDocument::MarkdownResource);
    // Example lines (a file's content, a command) wrap like the text rather
    // than run past the window's edge, long words anywhere.
    mbrowser->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // One cursor is moved to each affected block; setBlockFormat changes the whole block it stands
    // in.
    QTextCursor cursor(mbrowser->document());
    for (QTextBlock block = mbrowser->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().nonBreakableLines())
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setNonBreakableLines(false);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mbrowser);
    // A picture wider than the window would bring a horizontal scroll bar
    // and be cut: pictures follow the width of the text column.
    mbrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The guide is always longer than the window; a vertical bar that came
    // and went would change the column's width under the pictures.
    mbrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport's width, not the window's, sets the text column, so its resizes drive
    // fitPictures.
    mbrowser->viewport()->installEventFilter(this);
    // Escape closes, and so deletes, the window.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    resize(900, 720);
    ScreenRoom::keepOnScreen(this);
}

void HelpWindow::placeOn(const QScreen *screen)
{
    // Without a screen the window keeps its size and position.
    if (!screen)
        return;
    ScreenRoom::fit(this, {900, 720}, screen);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mbrowser->viewport() && event->type() == QEvent::Resize)
        fitPictures();
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::fitPictures()
{
    QTextDocument *document = mbrowser->document();
    // The viewport less the document margin on both sides and two more pixels: an 884-pixel
    // viewport with margin 4 gives 874.
    const int width = mbrowser->viewport()->width() - 2 * int(document->documentMargin()) - 2;
    // A repeated width rescales nothing; a zero or negative width before layout is ignored.
    if (width <= 0 || width == mfittedWidth)
        return;
    mfittedWidth = width;
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    // Positions are gathered first and changed afterwards, since changing formats during the walk
    // would alter the fragments under the iterator.
    QList<Picture> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(),
                                 fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture &picture : pictures) {
        // Picture names are relative to the guide, so they resolve against its resource URL.
        const QUrl url = mbrowser->source().resolved(QUrl(picture.format.name()));
        const QVariant resource = mbrowser->loadResource(QTextDocument::ImageResource, url);
        // The resource may come as an image or as raw bytes; a picture that gives no image keeps
        // its format.
        const QImage image = resource.canConvert<QImage>()
                                 ? resource.value<QImage>()
                                 : QImage::fromData(resource.toByteArray());
        if (image.isNull())
            continue;
        // Pictures only shrink: a 1200×600 picture in an 874 column gets scale about 0.728, about
        // 874×437; a 400-wide one stays 400.
        const double scale = std::min(1.0, double(width) / image.width());
        picture.format.setWidth(image.width() * scale);
        picture.format.setHeight(image.height() * scale);
        QTextCursor cursor(document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

void showGuide()
{
    // Null before the first call and after the window deletes itself on close.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        const QWidget *active = QApplication::activeWindow();
        // Placed only when newly built, on the active window's screen, else the primary screen; an
        // open window keeps its place.
        window->placeOn(active && active->screen() ? active->screen()
                                                   : QGuiApplication::primaryScreen());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void showAbout(QWidget *parent, const QString &dataFolder, const QStringList &keptFiles)
{
    QString kept;
    // The kept-files paragraph, ending in a blank line, appears only when there are files.
    if (!keptFiles.isEmpty()) {
        kept = u"Dort aufbewahrte Fassungen der Fragensammlung und des Spielstands:\n"_s;
        for (const QString &file : keptFiles)
            kept += QDir::toNativeSeparators(file) + u'\n';
        kept += u'\n';
    }
    QMessageBox box(parent);
    box.setWindowTitle(u"Über Regiemonitor"_s);
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setText(u"Regiemonitor %1"_s.arg(App::version()));
    // %1 is the folder and %2 the kept-files paragraph, which sits before the licence line.
    box.setInformativeText(u"Der Fragensatz liegt im Ordner:\n%1\n\n%2"
                           "Lizenz: proprietär, alle Rechte vorbehalten."_s.arg(dataFolder, kept));
    // The host may want to copy the folder into a file manager.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
