// Importing, exporting and printing the question set from the console.
#include "QuestionTransfer.h"

#include "MainWindow.h"
#include "MessageBox.h"
#include "play/RoundFile.h"
#include "questions/DataFolderLock.h"
#include "questions/ModerationCards.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionSetFile.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace QuestionTransfer {

namespace {
QString count(qsizetype n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}
} // namespace

ImportDecision askImport(QWidget *parent, const QuestionImport::Result &result,
                         const QString &fileName, qsizetype currentCount)
{
    QMessageBox box(QMessageBox::Question, u"Regiemonitor"_s, {}, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(count(result.questions.size(), u"Frage"_s, u"Fragen"_s) + u" gelesen aus „"_s +
                fileName + u"“."_s);

    QString info;
    if (!result.skipped.isEmpty()) {
        info += (result.format == QuestionImport::Format::Csv
                     ? count(result.skipped.size(), u"Zeile wurde"_s, u"Zeilen wurden"_s) +
                           u" ausgelassen:"_s
                     : u"Hinweise:"_s);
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
    decision.confirmed = box.clickedButton() == append || box.clickedButton() == replace;
    decision.mode = box.clickedButton() == replace ? QuestionImport::Mode::Replace
                                                   : QuestionImport::Mode::Append;
    decision.takeGameNames = gameNames && gameNames->isChecked();
    return decision;
}

} // namespace QuestionTransfer

// The File menu's question-set items of the main window.

void MainWindow::FileImport_Action()
{
    const QString path =
        QFileDialog::getOpenFileName(this, u"Fragen importieren"_s, QDir::homePath(),
                                     u"Fragen (*.csv *.txt *.json *.dat);;Alle Dateien (*)"_s);
    if (!path.isEmpty())
        importQuestionsFrom(path);
}

void MainWindow::importQuestionsFrom(const QString &path)
{
    const QuestionImport::Result result = QuestionImport::fromFile(path);
    if (!result.error.isEmpty()) {
        MessageBox::show(this, result.error + u"\n\nEs wurde nichts geändert."_s);
        return;
    }
    App &app = *App::instance();
    const QuestionTransfer::ImportDecision decision =
        QuestionTransfer::askImport(this, result, QFileInfo(path).fileName(), app.questions.size());
    if (!decision.confirmed)
        return;
    QString kept;
    const QString error = QuestionImport::apply(app, result, decision.mode, decision.takeGameNames,
                                                QDateTime::currentDateTime(), &kept);
    if (!error.isEmpty())
        MessageBox::show(this, error);
    else if (!kept.isEmpty())
        MessageBox::show(this, u"Die Fragensammlung wurde ersetzt. Die bisherige ist aufbewahrt "
                               u"als:\n"_s +
                                   QDir::toNativeSeparators(kept));
}

void MainWindow::FileExport_Action()
{
    const QString csvFilter = u"CSV für Tabellenkalkulationen (*.csv)"_s;
    const QString jsonFilter = u"Fragensammlung dieses Programms (*.json)"_s;
    QString filter = csvFilter;
    QString path = QFileDialog::getSaveFileName(this, u"Fragen exportieren"_s,
                                                QDir::homePath() + u"/Fragen.csv"_s,
                                                csvFilter + u";;"_s + jsonFilter, &filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == jsonFilter ? u".json"_s : u".csv"_s;
    exportQuestionsTo(path);
}

bool MainWindow::exportQuestionsTo(const QString &path)
{
    const App &app = *App::instance();
    // Exporting over a file the program keeps would destroy the set or the
    // round, or set the folder's lock free; links lead there as well.
    const QString folder = QFileInfo(app.filePath()).absolutePath();
    const QStringList ownFiles = {app.filePath(), RoundFile::pathIn(folder),
                                  folder + u'/' + DataFolderLock::lockFileName()};
    for (const QString &own : ownFiles) {
        if (QuestionSetFile::writesOver(path, own)) {
            MessageBox::show(this, u"In eine Datei, die das Programm selbst führt (die "
                                   u"Fragensammlung, den Spielstand oder die Sperrdatei), kann "
                                   u"nicht exportiert werden. Bitte wähle eine andere Datei."_s);
            return false;
        }
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QByteArray bytes =
        suffix == u"json"_s || suffix == u"dat"_s
            ? QuestionExport::toJson(app.questions, app.gameName1, app.gameName2)
            : QuestionExport::toCsv(app.questions);
    if (!QuestionExport::writeFile(path, bytes)) {
        MessageBox::show(this, u"Die Datei konnte nicht geschrieben werden:\n"_s +
                                   QDir::toNativeSeparators(path) + u"\n\n"_s +
                                   QuestionSetFile::writeFailureReason(path, bytes.size()));
        return false;
    }
    MessageBox::show(this, u"Die Fragen wurden exportiert:\n"_s + QDir::toNativeSeparators(path));
    return true;
}

void MainWindow::FilePrintCards_Action()
{
    if (App::instance()->questions.isEmpty()) {
        MessageBox::show(this, u"Es gibt noch keine Fragen, für die Karten gedruckt werden "
                               u"könnten."_s);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(u"Moderationskarten"_s);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Moderationskarten drucken"_s);
    if (dialog.exec() == QDialog::Accepted)
        printModerationCards(printer);
}

void MainWindow::printModerationCards(QPagedPaintDevice &device)
{
    if (!ModerationCards::paint(device, App::instance()->questions)) {
        MessageBox::show(this, u"Die Moderationskarten konnten nicht gedruckt werden."_s);
        return;
    }
    // Printed to a file, the host would not know where it went.
    const auto *printer = dynamic_cast<const QPrinter *>(&device);
    const QString file = printer ? printer->outputFileName() : QString();
    if (!file.isEmpty())
        MessageBox::show(this, u"Die Moderationskarten wurden als Datei gespeichert:\n"_s +
                                   QDir::toNativeSeparators(file));
}
