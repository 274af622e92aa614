#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QMessageBox;

// Answers the program's modal message boxes while a test runs: every few
// milliseconds it looks for an open one, records its text and presses the
// button whose caption is `buttonText` (the first button when empty). No
// test can hang on a message box while one of these lives.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit ModalAnswerer(QString buttonText = {}, QObject *parent = nullptr);
    ~ModalAnswerer() override;

    void setButtonText(const QString &text) { mbuttonText = text; }
    // Text and informative text of every box answered so far, in order.
    QStringList texts;
    QStringList informativeTexts;

private:
    void poll();

    QString mbuttonText;
    QTimer mtimer;
};
