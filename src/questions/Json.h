#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// Builders for the compact JSON text of the question-set file. An object
// keeps its members in the order they are inserted (QJsonObject sorts its
// keys and cannot), and every member is turned into its final bytes as soon
// as it is added. Small objects live on the stack, so writing a large set
// costs little more than copying its text. Reading uses QJsonDocument.
using JsonBuffer = QVarLengthArray<char, 256>;

class JsonObject;

class JsonArray
{
public:
    JsonArray &append(qint64 number);
    JsonArray &append(const JsonObject &object);
    QByteArray toJson() const;

private:
    friend class JsonObject;
    void separate();
    JsonBuffer m_body; // the elements with their commas, without brackets
};

class JsonObject
{
public:
    JsonObject &insert(const QString &key, qint64 number);
    JsonObject &insert(const QString &key, const QString &text);
    JsonObject &insert(const QString &key, const JsonArray &array);
    JsonObject &insert(const QString &key, const JsonObject &object);
    QByteArray toJson() const;

private:
    friend class JsonArray;
    void appendKey(const QString &key);
    JsonBuffer m_body; // the members with their commas, without braces
    bool m_empty = true;
};

// Compact UTF-8 text without spaces or line breaks, escaped as the file demands.
inline QByteArray toCompactJson(const JsonObject &object)
{
    return object.toJson();
}

// Appends `text` as a JSON string: the short escapes, and \u escapes for
// the other control characters, DEL and invisible format characters;
// everything else as UTF-8 ("/" too: escaping it would only make the file
// larger).
void appendJsonString(JsonBuffer &out, const QString &text);
