#pragma once

#include <QStringList>
#include <QWidget>

class QScreen;
class QTextBrowser;

// The host's guide, shown inside the program: the German Markdown guide and
// its pictures are compiled into the program, so it works offline and after
// installation without any file beside the executable.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // Where the guide lives among the program's resources.
    static const QString guideSource;

    explicit HelpWindow(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return mbrowser; }

    // Places the window within the available area of `screen` (its size
    // at most that area's), centred on it.
    void placeOn(const QScreen *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every picture at most as wide as the text column, in its proportions.
    void fitPictures();

    QTextBrowser *mbrowser;
    int mfittedWidth = -1;
};

// Opens the guide (one window for the run, raised when asked again).
void showGuide();

// "Über Regiemonitor": version, the data folder and the files kept in it
// (KeptFiles) as selectable text, the licence.
void showAbout(QWidget *parent, const QString &dataFolder, const QStringList &keptFiles = {});
