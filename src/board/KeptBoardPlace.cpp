#include "KeptBoardPlace.h"

#include "questions/BackgroundWriter.h"
#include "questions/ChosenFile.h"
#include "questions/Json.h"
#include "questions/QuestionSetFile.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

KeptBoardPlace::KeptBoardPlace(QString folder, BackgroundWriter *writer)
    : mfolder(std::move(folder)), mwriter(writer)
{
    if (!mwriter)
        return;
    moutcomes = QObject::connect(mwriter, &BackgroundWriter::written, mwriter,
                                 [this](const QString &path, bool saved, const QString &) {
                                     if (path == filePath() && !saved)
                                         mwritten.clear(); // the next change tries again
                                 });
}

KeptBoardPlace::~KeptBoardPlace()
{
    QObject::disconnect(moutcomes);
}

QString KeptBoardPlace::pathIn(const QString &folder)
{
    return folder + u"/board.json"_s;
}

std::optional<KeptBoardPlace::Place> KeptBoardPlace::read() const
{
    const ChosenFile file = readChosenFile(filePath(), maxFileSize);
    if (file.status != ChosenFile::Status::Read)
        return std::nullopt;
    return parse(file.bytes);
}

bool KeptBoardPlace::keep(const Place &place)
{
    const QByteArray bytes = toBytes(place);
    if (bytes == mwritten)
        return true;
    if (mwriter) {
        mwriter->write(filePath(), bytes);
        mwritten = bytes;
        return true;
    }
    const bool saved = QuestionSetFile::writeAtomically(filePath(), bytes);
    mwritten = saved ? bytes : QByteArray();
    return saved;
}

QByteArray KeptBoardPlace::toBytes(const Place &place)
{
    JsonObject object;
    object.insert(u"screen"_s, place.screenName).insertFlag(u"fullScreen"_s, place.fullScreen);
    return object.toJson();
}

std::optional<KeptBoardPlace::Place> KeptBoardPlace::parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue screen = object.value(u"screen"_s);
    const QJsonValue full = object.value(u"fullScreen"_s);
    if (!screen.isString() || screen.toString().isEmpty() || !full.isBool())
        return std::nullopt;
    return Place{screen.toString(), full.toBool()};
}
