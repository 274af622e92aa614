#include "UpdateWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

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
    // Where the window system activates it all the same, the activation is
    // handed back (see changeEvent).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(384, 92);
    Label1 = new QLabel(u"Eine neue Version ist verfügbar. "_s, this);
    Label1->setGeometry(20, 20, 568, 20);
    downloadButton = new QPushButton(u"Download"_s, this);
    downloadButton->setGeometry(145, 52, 101, 20);
    cancelButton = new QPushButton(u"Abbrechen"_s, this);
    cancelButton->setGeometry(258, 52, 106, 20);
    downloadButton->setFocus();
    for (QWidget *w :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(Label1),
          static_cast<QWidget *>(downloadButton), static_cast<QWidget *>(cancelButton)})
        w->installEventFilter(this);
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

void UpdateWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    mpreviousWindow = QApplication::activeWindow();
    mpreviousFocus = QApplication::focusWidget();
    mhandBack = mpreviousWindow && mpreviousWindow != this;
    QTimer::singleShot(handBackMs, this, [this] { mhandBack = false; });
}

void UpdateWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !mhandBack)
        return;
    // Activated as it appeared, not by the host: the keys go back to
    // where the host was typing.
    mhandBack = false;
    if (mpreviousWindow) {
        mpreviousWindow->activateWindow();
        if (mpreviousFocus)
            mpreviousFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool UpdateWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the notice is the host turning to it.
    if (event->type() == QEvent::MouseButtonPress)
        mhandBack = false;
    return QWidget::eventFilter(watched, event);
}
