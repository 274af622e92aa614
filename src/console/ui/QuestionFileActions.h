#pragma once

#include "questions/QuestionImport.h"
#include "survey/LiveSurvey.h"

#include <QObject>
#include <QPointer>

class QPagedPaintDevice;
class QWidget;
class LiveSurveyWindow;
class SurveyWindow;

// The question set to and from files, on paper, and from a guests' survey:
// the File menu's "Fragen importieren…", "Fragen exportieren…",
// "Moderationskarten drucken…" and "Umfrage auswerten…". Every box it shows
// sits over `console`, the window that owns it.
class QuestionFileActions : public QObject
{
    Q_OBJECT

public:
    explicit QuestionFileActions(QWidget &console);

    void FileImport_Action();
    void FileExport_Action();
    void FilePrintCards_Action();
    // Reads `path`, shows what was read and applies what the host chooses.
    // The file is read away from the user-interface thread, so this returns
    // at once: false, ignored, while another file is still being read;
    // importFinished() follows once the host has been told the outcome.
    bool importQuestionsFrom(const QString &path);
    bool isImporting() const { return mimporting; }
    // Writes the set to `path`: the program's own format for ".json" and
    // ".dat", else CSV for spreadsheets. False, after a message, on failure.
    bool exportQuestionsTo(const QString &path);
    // Paints the host's cards of the whole set onto a printer or PDF.
    void printModerationCards(QPagedPaintDevice &device);

    // "Umfrage auswerten…": opens the survey window, or brings it to the front.
    void openSurvey();
    SurveyWindow *surveyWindow() const;
    // Closes the survey window; false when the host keeps it open (counted
    // answers would be lost).
    bool closeSurvey();

    // "Live-Umfrage…": opens its window, or brings it to the front; with a
    // survey an earlier run left open, that survey goes on. Its end opens
    // the survey window with the survey's file.
    void openLiveSurvey(std::optional<LiveSurveyData::Leftover> leftover = std::nullopt);
    LiveSurveyWindow *liveSurveyWindow() const;

signals:
    void importFinished();

private:
    void showImport(const QString &path, const QuestionImport::Result &result);

    QWidget &mconsole;
    bool mimporting = false;
    QPointer<SurveyWindow> msurveyWindow;
    QPointer<LiveSurveyWindow> mliveSurveyWindow;
};
