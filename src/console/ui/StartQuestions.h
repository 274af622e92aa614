#pragma once

#include "files/DataFolderLock.h"

#include <QString>

class QWidget;
struct RoundState;

// What the console asks and tells the host while it starts: about the data
// folder's lock and about a show or a live survey an earlier run left.
namespace StartQuestions {

// The program that holds the folder does not answer: start beside it?
bool startBesideSilentHolder(const DataFolderLock::Holder &holder);

// A folder of the host's lies where the lock file belongs.
void tellLockNameTaken(const QString &dataFolder);

// "Wiederherstellen" (true) or "Neu beginnen" for the round `leftover`.
bool restoreRound(QWidget *console, const RoundState &leftover);

// "Fortsetzen" (true) or "Nicht fortsetzen" for a live survey that had
// `guests` answers when the program ended.
bool continueLiveSurvey(QWidget *console, qsizetype guests);

} // namespace StartQuestions
