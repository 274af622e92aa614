#include "QuestionSetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace QuestionSetFile {

Content parse(const QByteArray &bytes)
{
    Content content;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        content.problem = Problem::NotJson;
        return content;
    }
    const QJsonObject top = document.object();

    const auto questionsIt = top.constFind(u"questions"_s);
    if (questionsIt == top.constEnd() || !questionsIt.value().isArray()) {
        content.problem = Problem::NoQuestionsArray;
    } else {
        const QJsonArray array = questionsIt.value().toArray();
        content.questions.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject()) {
                content.problem = Problem::ElementNotObject;
                continue;
            }
            // A faulty object still yields a question, read as far as it goes.
            bool complete = false;
            content.questions.append(std::make_shared<Question>(element.toObject(), &complete));
            if (!complete)
                content.incompleteQuestion = true;
        }
    }

    // Title lines that cannot be read as text keep their defaults.
    try {
        content.gameName1 = JsonRead::textMember(top, u"gameName1"_s);
    } catch (const JsonReadError &) {
    }
    try {
        content.gameName2 = JsonRead::textMember(top, u"gameName2"_s);
    } catch (const JsonReadError &) {
    }
    return content;
}

Content read(const QString &path)
{
    Content content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.problem = Problem::AccessError;
    } else if (file.size() > maxFileSize) {
        content.problem = Problem::TooLarge;
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            content.problem = Problem::AccessError;
        else
            content = parse(bytes);
    }
    return content;
}

QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2)
{
    return toCompactJson(toJson(questions, gameName1, gameName2));
}

JsonObject toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2)
{
    JsonArray array;
    for (const QuestionPtr &q : questions)
        array.append(q->toJson());
    JsonObject object;
    object.insert(u"questions"_s, array)
        .insert(u"gameName1"_s, gameName1)
        .insert(u"gameName2"_s, gameName2);
    return object;
}

namespace {
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile alone can report success after a failed final flush or sync
    // (a full disk), so every step is checked here before the rename.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fdatasync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

QString keepUnreadableCopy(const QString &path, const QDateTime &now)
{
    const QString base = path + u".unreadable-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString copy = base;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n) {
        if (n > 1000)
            return {};
        copy = base + u'-' + QString::number(n);
    }
    // QFile::copy never overwrites an existing file.
    if (!QFile::copy(path, copy))
        return {};
    syncFolder(QFileInfo(path).absolutePath());
    return copy;
}

} // namespace QuestionSetFile
