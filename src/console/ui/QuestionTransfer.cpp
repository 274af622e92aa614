// The host's choice after an import was read.
#include "QuestionTransfer.h"

#include "common/ui/MessageBox.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace QuestionTransfer {

namespace {
// Joins the number with the singular or plural word. For example, count(1, "Frage", "Fragen")
// gives "1 Frage", and 0 gives "0 Fragen".
QString count(qsizetype n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}
} // namespace

ImportDecision askImport(QWidget *parent, const QuestionImport::Result &result,
                         const QString &fileName, qsizetype currentCount)
{
    QMessageBox box(QMessageBox::Question, u"Regiemonitor"_s, {}, QMessageBox::NoButton, parent);
    // Application modal, so the box blocks every window of the program while the host decides.
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(count(result.questions.size(), u"Frage"_s, u"Fragen"_s) + u" gelesen aus „"_s +
                fileName + u"“."_s);

    QString info;
    if (!result.skipped.isEmpty()) {
        // A CSV result counts its skipped lines; other formats list their entries under
        // "Hinweise:".
        info += (result.format == QuestionImport::Format::Csv
                     ? count(result.skipped.size(), u"Zeile wurde"_s, u"Zeilen wurden"_s) +
                           u" ausgelassen:"_s
                     : u"Hinweise:"_s);
        // Shows at most skippedLinesShown entries. For example, with 13 skipped lines, 10 are
        // listed, followed by "… und 3 weitere", and all 13 are in the details.
        for (qsizetype i = 0; i < result.skipped.size() && i < skippedLinesShown; ++i)
            info += u"\n"_s + result.skipped.at(i);
        if (result.skipped.size() > skippedLinesShown) {
            info += u"\n… und "_s + QString::number(result.skipped.size() - skippedLinesShown) +
                    u" weitere (siehe Details)"_s;
            box.setDetailedText(result.skipped.join(u'\n'));
        }
        info += u"\n\n"_s;
    }
    if (!result.shortened.isEmpty()) {
        info += count(result.shortened.size(), u"Text war zu lang und wurde"_s,
                      u"Texte waren zu lang und wurden"_s) +
                u" gekürzt:"_s;
        for (qsizetype i = 0; i < result.shortened.size() && i < skippedLinesShown; ++i)
            info += u"\n"_s + result.shortened.at(i);
        // Unlike skipped lines, the shortened texts beyond the limit appear only as a count, with
        // no details list.
        if (result.shortened.size() > skippedLinesShown)
            info += u"\n… und "_s + QString::number(result.shortened.size() - skippedLinesShown) +
                    u" weitere"_s;
        info += u"\n\n"_s;
    }
    info += u"„Anhängen“ setzt sie hinter die "_s +
            count(currentCount, u"vorhandene Frage"_s, u"vorhandenen Fragen"_s) +
            u". „Ersetzen“ nimmt sie an deren Stelle; die bisherige Fragensammlung wird "
            u"vorher als Kopie aufbewahrt."_s;
    box.setInformativeText(info);
    MessageBox::showAsText(box);

    QCheckBox *gameNames = nullptr;
    // The check box appears only when the file has game names; otherwise takeGameNames stays
    // false.
    if (result.hasGameNames) {
        gameNames =
            new QCheckBox(MessageBox::buttonText(u"Spielnamen übernehmen („"_s + result.gameName1 +
                                                 u"“ / „"_s + result.gameName2 + u"“)"_s));
        box.setCheckBox(gameNames);
    }

    QPushButton *append = box.addButton(u"Anhängen"_s, QMessageBox::AcceptRole);
    QPushButton *replace = box.addButton(u"Ersetzen"_s, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(u"Abbrechen"_s, QMessageBox::RejectRole);
    box.setDefaultButton(append);
    box.setEscapeButton(cancel);
    box.exec();

    ImportDecision decision;
    // Escape, closing the box or "Abbrechen" all leave confirmed false; the mode then stays at
    // Append and is not used.
    decision.confirmed = box.clickedButton() == append || box.clickedButton() == replace;
    decision.mode = box.clickedButton() == replace ? QuestionImport::Mode::Replace
                                                   : QuestionImport::Mode::Append;
    decision.takeGameNames = gameNames && gameNames->isChecked();
    return decision;
}

} // namespace QuestionTransfer
