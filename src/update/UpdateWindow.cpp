#include "UpdateWindow.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

UpdateWindow::UpdateWindow(const QUrl &homepage, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mhomepage(homepage)
{
    setWindowTitle(u"Neue Version verfügbar"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false); // closing the console still quits
    // The notice arrives while the host works: it must not take the keys
    // (Space in a list, Return) and open the browser unasked. Only a click
    // or a key pressed once the host has turned to the notice acts on it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(384, 92);
    Label1 = new QLabel(u"Eine neue Version ist verfügbar. "_s, this);
    Label1->setGeometry(20, 20, 568, 20);
    downloadButton = new QPushButton(u"Download"_s, this);
    downloadButton->setGeometry(145, 52, 101, 20);
    cancelButton = new QPushButton(u"Abbrechen"_s, this);
    cancelButton->setGeometry(258, 52, 106, 20);
    downloadButton->setFocus();
    connect(downloadButton, &QPushButton::clicked, this, &UpdateWindow::downloadButton_Action);
    connect(cancelButton, &QPushButton::clicked, this, &UpdateWindow::cancelButton_Action);
}

bool UpdateWindow::isSafeWebAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 2000)
        return false;
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

QUrl UpdateWindow::addressToOpen() const
{
    return isSafeWebAddress(downloadUrl) ? QUrl(downloadUrl, QUrl::StrictMode) : mhomepage;
}

void UpdateWindow::downloadButton_Action()
{
    QDesktopServices::openUrl(addressToOpen());
    close();
}

void UpdateWindow::cancelButton_Action()
{
    close();
}

void UpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // Return is the default button, Escape the cancel button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        downloadButton_Action();
        break;
    case Qt::Key_Escape:
        cancelButton_Action();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
