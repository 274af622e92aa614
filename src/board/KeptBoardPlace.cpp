/*
 * Keeps the board's screen name and full-screen flag as a small JSON object in board.json inside
 * the given folder. read() loads the file through readChosenFile with the size cap and hands the
 * bytes to parse(). keep() turns a Place into bytes with toBytes() and passes them to the
 * UpToDateFile, which was built for the same path that filePath() reports.
 */
#include "KeptBoardPlace.h"

#include "files/ChosenFile.h"
#include "files/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

// mfile is built from mfolder after the move; this works because mfolder is declared before mfile
// and so is initialized first.
KeptBoardPlace::KeptBoardPlace(QString folder, BackgroundWriter *writer)
    : mfolder(std::move(folder)), mfile(pathIn(mfolder), writer)
{}

QString KeptBoardPlace::pathIn(const QString &folder)
{
    return folder + u"/board.json"_s;
}

std::optional<KeptBoardPlace::Place> KeptBoardPlace::read() const
{
    const ChosenFile file = readChosenFile(filePath(), maxFileSize);
    // Any status other than Read, such as a missing, oversized or unreadable file, yields no
    // place.
    if (file.status != ChosenFile::Status::Read)
        return std::nullopt;
    return parse(file.bytes);
}

bool KeptBoardPlace::keep(const Place &place)
{
    return mfile.write(toBytes(place));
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
    // A wrong type or an empty screen name rejects the whole file rather than keeping half a
    // place.
    if (!screen.isString() || screen.toString().isEmpty() || !full.isBool())
        return std::nullopt;
    return Place{screen.toString(), full.toBool()};
}
