#include "QuestionImport.h"

#include "App.h"
#include "ChosenFile.h"
#include "CsvReader.h"
#include "KeptFiles.h"
#include "QuestionRules.h"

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

// The question of one row, or the reason why there is none.
QuestionPtr questionFromRow(const QStringList &fields, QString *reason)
{
    const QString caption = fields.value(0).trimmed();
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
    for (qsizetype k = 2; k < fields.size(); k += 2) {
        const QString answer = fields.at(k).trimmed();
        const QString amountText = fields.value(k + 1).trimmed();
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
        if (question->answers().size() == QuestionRules::maxAnswers) {
            *reason = QuestionRules::tooManyAnswers();
            return {};
        }
        question->answer(answer, amount);
    }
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
    bool first = true;
    for (const CsvRow &row : table.rows) {
        if (isBlank(row.fields))
            continue;
        const bool header = first && looksLikeHeader(row.fields);
        first = false;
        if (header)
            continue;
        if (!row.complete) {
            result.skipped.append(lineText(row.line) +
                                  u"Ein Anführungszeichen wird bis zum Ende der Datei nicht "
                                  u"geschlossen"_s);
            continue;
        }
        QString reason;
        if (QuestionPtr q = questionFromRow(row.fields, &reason))
            result.questions.append(std::move(q));
        else
            result.skipped.append(lineText(row.line) + reason);
    }
    if (result.questions.isEmpty())
        result.error = u"In der Datei steht keine Frage, die übernommen werden kann."_s;
    return result;
}

Result fromJson(const QByteArray &bytes)
{
    const QuestionSetFile::Content content = QuestionSetFile::parse(bytes);
    using QuestionSetFile::Problem;
    if (content.problem == Problem::NotJson || content.problem == Problem::NoQuestionsArray)
        return failed(neitherFormat);
    Result result;
    result.format = Format::Json;
    result.questions = content.questions;
    result.hasGameNames = true;
    result.gameName1 = content.gameName1;
    result.gameName2 = content.gameName2;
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
    const QString text = decodeCsvText(bytes);
    // Pictures, documents and programs are full of control characters; a
    // text has at most a stray one inside a caption.
    qsizetype controls = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            ++controls;
    }
    if (controls > 0 && controls >= text.size() / 64)
        return failed(neitherFormat);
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
        return failed(u"Die Datei ist zu groß, um importiert zu werden (mehr als %1)."_s.arg(
            QuestionRules::inMebibytes(maxFileSize)));
    case ChosenFile::Status::NotRegularFile:
        return failed(u"Das ist keine gewöhnliche Datei (sondern zum Beispiel ein Ordner, eine "
                      u"Pipe oder ein Gerät); sie wird nicht gelesen."_s);
    case ChosenFile::Status::Missing:
    case ChosenFile::Status::NotReadable:
        break;
    }
    return failed(u"Die Datei konnte nicht geöffnet werden."_s);
}

QString apply(App &app, const Result &result, Mode mode, bool takeGameNames, const QDateTime &now)
{
    if (!result.error.isEmpty())
        return result.error;

    QList<QuestionPtr> questions;
    if (mode == Mode::Append)
        questions = app.questions;
    questions.append(result.questions);
    const QString gameName1 = takeGameNames ? result.gameName1 : app.gameName1;
    const QString gameName2 = takeGameNames ? result.gameName2 : app.gameName2;
    // The set must stay small enough for the program to read its file again.
    if (QuestionSetFile::toBytes(questions, gameName1, gameName2).size() >
        QuestionSetFile::maxFileSize)
        return u"Mit diesen Fragen würde die Fragensammlung größer als %1 und "
               u"könnte nicht mehr gelesen werden. Es wurde nichts geändert."_s.arg(
                   QuestionRules::inMebibytes(QuestionSetFile::maxFileSize));

    if (mode == Mode::Replace && QFileInfo::exists(app.filePath()) &&
        KeptFiles::keep(app.filePath(), KeptFiles::beforeImportTag, now).isEmpty())
        return u"Die bisherige Fragensammlung konnte nicht gesichert werden. Es wurde "
               u"nichts ersetzt."_s;

    app.questions = questions;
    if (takeGameNames) {
        app.gameName1 = gameName1;
        app.gameName2 = gameName2;
    }
    app.QuestionsChanged();
    return {};
}

} // namespace QuestionImport
