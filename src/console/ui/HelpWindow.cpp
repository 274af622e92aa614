#include "HelpWindow.h"

#include "questions/App.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

const QString HelpWindow::guideSource = u"qrc:/guide/Anleitung.md"_s;

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), mbrowser(new QTextBrowser)
{
    setWindowTitle(u"Anleitung – Regiemonitor"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // The guide is read offline; links to web pages are not followed.
    mbrowser->setOpenExternalLinks(false);
    mbrowser->setSource(QUrl(guideSource), QTextDocument::MarkdownResource);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mbrowser);
    resize(900, 720);
}

void showGuide()
{
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow;
    window->show();
    window->raise();
    window->activateWindow();
}

void showAbout(QWidget *parent, const QString &dataFolder, const QStringList &keptFiles)
{
    QString kept;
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
    box.setInformativeText(u"Der Fragensatz liegt im Ordner:\n%1\n\n%2"
                           "Lizenz: proprietär, alle Rechte vorbehalten."_s.arg(dataFolder, kept));
    // The host may want to copy the folder into a file manager.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
