#pragma once

#include "console/ui/QuestionFileActions.h"
#include "survey/ui/SurveyWindow.h"

#include <QSignalSpy>

// Files are read away from the window: these start a reading and wait
// until the window has shown its outcome (message boxes included).

// What loadCsvFile() reported once done: true when the file added questions.
inline bool loadSurveyFile(SurveyWindow &window, const QString &path)
{
    QSignalSpy done(&window, &SurveyWindow::csvFileLoaded);
    if (!window.loadCsvFile(path) || !done.wait(20000))
        return false;
    return done.constFirst().constFirst().toBool();
}

// True once the import of `path` has been read, shown and applied or not.
inline bool importFile(QuestionFileActions &actions, const QString &path)
{
    QSignalSpy done(&actions, &QuestionFileActions::importFinished);
    return actions.importQuestionsFrom(path) && done.wait(20000);
}
