/*
 * Builds the German questions and notices the console shows the host while it starts, each through
 * MessageBox::ask or MessageBox::show. The ask functions return the host's choice as a bool. The
 * two about the data folder's lock pass no parent window.
 */
#include "StartQuestions.h"

#include "common/ui/MessageBox.h"
#include "files/NumberText.h"
#include "play/RoundState.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace StartQuestions {

bool startBesideSilentHolder(const DataFolderLock::Holder &holder)
{
    QString who;
    // The host and process are named only when both are known. Otherwise who stays empty, the %1
    // drops out, and the sentence reads on without the parentheses.
    if (!holder.hostName.isEmpty() && holder.pid > 0)
        who = u" (Rechner „%1“, Prozess %2)"_s.arg(holder.hostName).arg(holder.pid);
    return MessageBox::ask(
        nullptr,
        u"Diese Fragensammlung ist schon in einem anderen Regiemonitor geöffnet%1, der aber "
        u"nicht antwortet.\n\nLäuft dort kein Regiemonitor mehr, kann das Programm trotzdem "
        u"starten. Laufen zwei mit derselben Fragensammlung, überschreibt jeder die Änderungen "
        u"des anderen."_s.arg(who),
        u"Trotzdem starten"_s, u"Beenden"_s, false);
}

void tellLockNameTaken(const QString &dataFolder)
{
    // The full path is built from the data folder and the lock file's name and shown with the
    // platform's separators, so the host can find the folder to rename.
    MessageBox::show(
        nullptr,
        u"Im Datenordner liegt ein Ordner mit dem Namen „%1“:\n%2\n\nAn dieser Stelle legt "
        u"Regiemonitor die Datei an, die verhindert, dass zwei Programme dieselbe "
        u"Fragensammlung bearbeiten. Benenne den Ordner bitte um oder verschiebe ihn, und "
        u"starte Regiemonitor dann neu."_s.arg(
            DataFolderLock::lockFileName(),
            QDir::toNativeSeparators(dataFolder + u'/' + DataFolderLock::lockFileName())));
}

bool restoreRound(QWidget *console, const RoundState &leftover)
{
    return MessageBox::ask(
        console,
        u"Die letzte Show wurde nicht regulär beendet (Punkte links %1, rechts %2). "
        u"Spielstand wiederherstellen?"_s.arg(NumberText::decimal(leftover.leftPoints),
                                              NumberText::decimal(leftover.rightPoints)),
        u"Wiederherstellen"_s, u"Neu beginnen"_s, true);
}

bool continueLiveSurvey(QWidget *console, qsizetype guests)
{
    // Only exactly one guest takes the singular. Any other count, zero included, takes the plural;
    // for example 3 gives "3 Gäste hatten geantwortet".
    const QString answered =
        guests == 1 ? u"1 Gast hatte geantwortet"_s : u"%1 Gäste hatten geantwortet"_s.arg(guests);
    return MessageBox::ask(console,
                           u"Eine Live-Umfrage lief noch, als das Programm endete (%1). "
                           u"Weiter Antworten annehmen?"_s.arg(answered),
                           u"Fortsetzen"_s, u"Nicht fortsetzen"_s, true);
}

} // namespace StartQuestions
