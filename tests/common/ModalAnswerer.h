#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QMessageBox;

// Answers the program's modal message boxes while a test runs: every few
// milliseconds it looks for an open one, records its text and presses the
// button whose caption is `buttonText` (the first button when empty). File
// dialogs get the name given, or are cancelled. No test can hang on a
// message box or a file dialog while one of these lives.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit ModalAnswerer(QString buttonText = {}, QObject *parent = nullptr);
    ~ModalAnswerer() override;

    void setButtonText(const QString &text) { mbuttonText = text; }
    // Fills in file dialogs with `path` and accepts them (none: they are
    // cancelled).
    void setFileName(const QString &path) { mfileName = path; }
    // Ticks (or clears) a box's check box, where it has one, before answering.
    void setCheckBox(bool checked) { mcheckBox = checked ? 1 : 0; }
    // Text and informative text of every box answered so far, in order.
    QStringList texts;
    QStringList informativeTexts;
    // The same as the host reads them on the screen (markup taken as such),
    // and the text of each box's check box as shown (an "&" marks a key).
    QStringList shownTexts;
    QStringList shownInformativeTexts;
    QStringList shownCheckBoxes;
    // The titles of the file dialogs answered.
    QStringList fileDialogs;

private:
    void poll();

    QString mbuttonText;
    QString mfileName;
    int mcheckBox = -1; // -1: leave it as it is
    QTimer mtimer;
};
