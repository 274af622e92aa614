#pragma once

#include <QMenuBar>
#include <QPointer>

class QAction;

// The program's one menu bar: "&File" with "&Quit", the question set's
// import, export and cards, "Umfrage auswerten…" and "Fernbedienung…"; "&Edit" with the
// standard editing commands, which act on the text field that has the focus;
// "Beamer" with the board window and the pre-show check; and "Hilfe" with the
// host's guide and the about box. The main window connects the question-set
// and board items to its own handlers.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    // Created on first use and shared; the window that shows it owns it.
    static MainMenuBar *shared();

    QMenu *FileMenu;
    QAction *FileQuit;
    QAction *FileImport;
    QAction *FileExport;
    QAction *FilePrintCards;
    QAction *FileSurvey;     // "Umfrage auswerten…": the console opens its window
    QAction *FileLiveSurvey; // "Live-Umfrage…": the console opens its window
    QAction *FileRemote;     // "Fernbedienung…": the console opens its window
    QMenu *EditMenu;
    QAction *EditUndo;
    QAction *EditCut;
    QAction *EditCopy;
    QAction *EditPaste;
    QAction *EditClear;
    QAction *EditSelectAll;
    QMenu *BeamerMenu;
    QAction *BeamerOpenWindow; // "Beamer-Fenster öffnen", as the play tab's button
    // Opens the pre-show check; the console connects it.
    QAction *TechnikCheckAction;
    QMenu *HelpMenu;
    QAction *HelpGuide;
    QAction *HelpAbout;

private:
    explicit MainMenuBar(QWidget *parent = nullptr);
};
