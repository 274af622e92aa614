#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// The notice that another version is available, with a button that opens
// the download page. Not modal: the console stays usable.
class UpdateWindow : public QWidget
{
    Q_OBJECT

public:
    // For this long after it appears, the notice hands an activation that
    // the host did not ask for back to the window that had the keys.
    static constexpr int handBackMs = 1000;

    explicit UpdateWindow(const QUrl &homepage, QWidget *parent = nullptr);

    // The address "Download" opens; from the network, so it is checked first.
    QString downloadUrl;
    // Only a plain web page: http or https, a host, no user name or
    // password, at most 2,000 characters.
    static bool isSafeWebAddress(const QString &address);
    // What "Download" opens: the download address if it is safe, else the
    // product's home page.
    QUrl addressToOpen() const;

    void downloadButton_Action();
    void cancelButton_Action();

    QLabel *Label1;
    QPushButton *downloadButton;
    QPushButton *cancelButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUrl mhomepage;
    QPointer<QWidget> mpreviousWindow;
    QPointer<QWidget> mpreviousFocus;
    bool mhandBack = false;
};
