#pragma once

#include <QString>

#include <functional>

class QApplication;

// The whole program on an existing QApplication: German texts, the question
// set in `dataFolder`, the sounds, the update check and the console. Returns
// when the console has closed. `whenShown` runs once the console shows.
int runProgram(QApplication &application, const QString &dataFolder,
               const std::function<void()> &whenShown = {});
