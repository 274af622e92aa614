/*
 * Turns a chosen file's bytes into a Result without touching the set, and later applies a
 * confirmed Result to the App. fromFile reads the bytes, fromBytes picks a reader by the content,
 * fromCsv checks each row against QuestionRules and collects a German reason for every row it
 * drops, and fromJson reuses the set file's parser and cleans its captions. apply builds the whole
 * new set first, checks its written size and keeps a copy of the old set before assigning
 * anything, so a refusal leaves the App as it was.
 */
#include "QuestionImport.h"

#include "App.h"
#include "CsvReader.h"
#include "IncomingText.h"
#include "QuestionRules.h"
#include "files/ChosenFile.h"
#include "files/KeptFiles.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace QuestionImport {

namespace {

QString quoted(const QString &text)
{
    return u"„"_s + text + u"“"_s;
}

// A whole number as a spreadsheet writes it; false for anything else.
bool readNumber(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

bool isNumber(const QString &text)
{
    qint64 unused = 0;
    return readNumber(text.trimmed(), &unused);
}

// A header names its columns: the multiplier and the first number are text.
bool looksLikeHeader(const QStringList &fields)
{
    // Field 1 must be non-empty text that is not a whole number, and field 3, when present, must
    // not be a number: "Frage;Multiplikator;Antwort 1;Anzahl 1" is a header, while "Q;x;A;5" is
    // not and is later dropped for its multiplier.
    if (fields.size() < 2 || fields.at(1).trimmed().isEmpty() || isNumber(fields.at(1)))
        return false;
    return fields.size() < 4 || !isNumber(fields.at(3));
}

bool isBlank(const QStringList &fields)
{
    for (const QString &f : fields) {
        if (!f.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The question of one row, or the reason why there is none. Captions that
// had to be shortened are added to `shortened`.
QuestionPtr questionFromRow(const QStringList &fields, QString *reason, QStringList *shortened)
{
    // Cleans one caption from the row and notes it in `shortened` when it had to be cut.
    const auto incoming = [&](const QString &text) {
        bool cut = false;
        QString clean = IncomingText::caption(text, &cut);
        if (cut)
            shortened->append(clean);
        return clean;
    };
    // fields.value gives an empty string for a missing column, so a one-field row still reaches
    // the empty check.
    const QString caption = incoming(fields.value(0));
    if (caption.isEmpty()) {
        *reason = u"Die Frage ist leer"_s;
        return {};
    }
    qint64 multiplier = 1;
    const QString multiplierText = fields.value(1).trimmed();
    if (!multiplierText.isEmpty()) {
        if (!readNumber(multiplierText, &multiplier)) {
            *reason = u"Multiplikator "_s + quoted(multiplierText) + u" ist keine ganze Zahl"_s;
            return {};
        }
        if (!QuestionRules::pointModifierAllowed(multiplier)) {
            *reason = QuestionRules::pointModifierOutOfRange(multiplierText);
            return {};
        }
    }

    auto question = std::make_shared<Question>();
    question->setCaption(caption);
    question->setPointModifier(multiplier);
    // Answers come in pairs from column 2 on: the caption at k and its amount at k + 1.
    for (qsizetype k = 2; k < fields.size(); k += 2) {
        const QString answer = incoming(fields.at(k));
        const QString amountText = fields.value(k + 1).trimmed();
        // A wholly empty pair is skipped wherever it stands, so gaps between answers are allowed
        // too.
        if (answer.isEmpty() && amountText.isEmpty())
            continue; // fewer answers, or the empty columns after the last
        if (answer.isEmpty()) {
            *reason = u"Anzahl "_s + amountText + u" ohne Antwort"_s;
            return {};
        }
        if (amountText.isEmpty()) {
            *reason = u"Antwort "_s + quoted(answer) + u" hat keine Anzahl"_s;
            return {};
        }
        qint64 amount = 0;
        if (!readNumber(amountText, &amount)) {
            *reason = u"Anzahl "_s + quoted(amountText) + u" ist keine ganze Zahl"_s;
            return {};
        }
        if (!QuestionRules::amountAllowed(amount)) {
            *reason = QuestionRules::amountOutOfRange(amountText);
            return {};
        }
        // Counted only for pairs that passed every other check, so empty pairs after the fifth are
        // fine, but a sixth filled pair drops the whole row.
        if (question->answers().size() == QuestionRules::maxAnswers) {
            *reason = QuestionRules::tooManyAnswers();
            return {};
        }
        question->answer(answer, amount);
    }
    // Puts the answers in the board's order, most people first, as the set file's reader does.
    question->sortAnswers();
    return question;
}

QString lineText(int line)
{
    return u"Zeile "_s + QString::number(line) + u": "_s;
}

Result failed(const QString &message)
{
    Result result;
    result.error = message;
    return result;
}

const QString neitherFormat = u"Die Datei ist weder eine CSV-Datei noch eine Fragensammlung "
                              u"dieses Programms."_s;

} // namespace

Result fromCsv(const QByteArray &bytes)
{
    Result result;
    result.format = Format::Csv;
    const CsvTable table = readCsv(bytes);
    if (!table.isText)
        return failed(neitherFormat);
    // Only the first non-blank row can be taken as a header; after it, `first` stays false.
    bool first = true;
    for (const CsvRow &row : table.rows) {
        if (isBlank(row.fields))
            continue;
        const bool header = first && looksLikeHeader(row.fields);
        first = false;
        if (header)
            continue;
        // A row whose quote is never closed is reported with its record number and left out.
        if (!row.complete) {
            result.skipped.append(lineText(row.record) +
                                  u"Ein Anführungszeichen wird bis zum Ende der Datei nicht "
                                  u"geschlossen"_s);
            continue;
        }
        QString reason;
        QStringList shortened;
        if (QuestionPtr q = questionFromRow(row.fields, &reason, &shortened)) {
            result.questions.append(std::move(q));
            // Shortening notes are kept only for rows that became questions; a dropped row reports
            // its reason alone.
            for (const QString &text : std::as_const(shortened))
                result.shortened.append(lineText(row.record) + IncomingText::shortenedNote(text));
        } else {
            result.skipped.append(lineText(row.record) + reason);
        }
    }
    // Rows may have been skipped with none kept; the error then makes apply refuse the whole
    // Result.
    if (result.questions.isEmpty())
        result.error = u"In der Datei steht keine Frage, die übernommen werden kann."_s;
    return result;
}

Result fromJson(const QByteArray &bytes)
{
    const QuestionSetFile::Content content = QuestionSetFile::parse(bytes);
    using QuestionSetFile::Problem;
    // Only these two problems mean the bytes are not a set file; with any other problem, the
    // questions that could be read are still taken.
    if (content.problem == Problem::NotJson || content.problem == Problem::NoQuestionsArray)
        return failed(neitherFormat);
    Result result;
    result.format = Format::Json;
    result.questions = content.questions;
    // Set for every readable set file, even one whose title members could not be read as text and
    // so keep their defaults.
    result.hasGameNames = true;
    // A set from another machine is outside input like any other.
    const auto incoming = [&](const QString &text, const QString &where) {
        bool cut = false;
        QString clean = IncomingText::caption(text, &cut);
        if (cut)
            result.shortened.append(where + IncomingText::shortenedNote(clean));
        return clean;
    };
    result.gameName1 = incoming(content.gameName1, u"Titelzeile 1: "_s);
    result.gameName2 = incoming(content.gameName2, u"Titelzeile 2: "_s);
    // Captions are cleaned in place on the questions parse() has just built, so nothing the App
    // holds changes here.
    for (qsizetype i = 0; i < result.questions.size(); ++i) {
        Question &q = *result.questions.at(i);
        const QString where = u"Frage "_s + QString::number(i + 1) + u": "_s;
        q.setCaption(incoming(q.Caption(), where));
        for (const AnswerPtr &a : q.answers())
            a->caption = incoming(a->caption, where);
    }
    if (content.problem == Problem::ElementNotObject)
        result.skipped.append(u"Einträge der Fragenliste, die keine Fragen sind, wurden "
                              u"ausgelassen"_s);
    if (content.incompleteQuestion)
        result.skipped.append(u"Unvollständige Fragen wurden übernommen, soweit sie lesbar "
                              u"sind"_s);
    if (result.questions.isEmpty())
        result.error = u"In der Datei steht keine Frage, die übernommen werden kann."_s;
    return result;
}

Result fromBytes(const QByteArray &bytes)
{
    // Spreadsheet workbooks are zip archives; they must be saved as CSV first.
    if (bytes.startsWith("PK\x03\x04"))
        return failed(u"Die Datei ist eine Arbeitsmappe einer Tabellenkalkulation. Bitte "
                      u"speichere sie dort als „CSV“ und importiere diese Datei."_s);
    // The content decides, not the file name: decoded text whose first non-space character is '{'
    // is read as JSON from the raw bytes, and any other non-empty text as CSV.
    const IncomingText::Decoded decoded = IncomingText::decode(bytes);
    if (!decoded.isText)
        return failed(neitherFormat);
    const QString &text = decoded.text;
    const QStringView start = QStringView(text).trimmed();
    if (start.startsWith(u'{'))
        return fromJson(bytes);
    if (start.isEmpty())
        return failed(u"Die Datei ist leer."_s);
    return fromCsv(bytes);
}

Result fromFile(const QString &path)
{
    const ChosenFile file = readChosenFile(path, maxFileSize);
    switch (file.status) {
    case ChosenFile::Status::Read:
        return fromBytes(file.bytes);
    case ChosenFile::Status::TooLarge:
        return failed(u"Die Datei ist zu groß, um importiert zu werden (größer als %1)."_s.arg(
            QuestionRules::inMegabytes(maxFileSize)));
    case ChosenFile::Status::NotRegularFile:
        return failed(u"Das ist keine gewöhnliche Datei (sondern zum Beispiel ein Ordner, eine "
                      u"Pipe oder ein Gerät); sie wird nicht gelesen."_s);
    // A missing file and one that cannot be read get the same message below.
    case ChosenFile::Status::Missing:
    case ChosenFile::Status::NotReadable:
        break;
    }
    return failed(u"Die Datei konnte nicht geöffnet werden."_s);
}

QString apply(App &app, const Result &result, Mode mode, bool takeGameNames, const QDateTime &now,
              QString *keptPath)
{
    // A Result that could not be read is never applied; its message is returned unchanged.
    if (!result.error.isEmpty())
        return result.error;

    QList<QuestionPtr> questions;
    // Append starts from a copy of the App's list; the question objects themselves are shared by
    // pointer and are not copied.
    if (mode == Mode::Append)
        questions = app.questions;
    questions.append(result.questions);
    // With takeGameNames off, the current title lines stay, so the size check below measures the
    // file as it would really be written.
    const QString gameName1 = takeGameNames ? result.gameName1 : app.gameName1;
    const QString gameName2 = takeGameNames ? result.gameName2 : app.gameName2;
    // The set must stay small enough for the program to read its file again.
    if (QuestionSetFile::toBytes(questions, gameName1, gameName2).size() >
        QuestionSetFile::maxFileSize)
        return u"Mit diesen Fragen würde die Fragensammlung größer als %1 und "
               u"könnte nicht mehr gelesen werden. Es wurde nichts geändert."_s.arg(
                   QuestionRules::inMegabytes(QuestionSetFile::maxFileSize));

    // What is kept is the set the host sees, which holds changes that
    // could not be saved yet, not the file.
    if (mode == Mode::Replace && (QFileInfo::exists(app.filePath()) || !app.questions.isEmpty())) {
        // Made only when a file exists or the set is not empty, so replacing an empty set that was
        // never saved leaves no backup behind.
        const QString kept = KeptFiles::keepBytes(
            app.filePath(), KeptFiles::beforeImportTag, now,
            QuestionSetFile::toBytes(app.questions, app.gameName1, app.gameName2));
        // An empty path means the backup failed; the import stops before the App is changed.
        if (kept.isEmpty())
            return u"Die bisherige Fragensammlung konnte nicht gesichert werden. Es wurde "
                   u"nichts ersetzt."_s;
        if (keptPath)
            *keptPath = kept;
    }

    // The App changes only here, once every check that can refuse has passed; QuestionsChanged
    // then tells the rest of the program.
    app.questions = questions;
    if (takeGameNames) {
        app.gameName1 = gameName1;
        app.gameName2 = gameName2;
    }
    app.QuestionsChanged();
    return {};
}

} // namespace QuestionImport
