#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

// A JSON value that keeps its object members in the order they were inserted,
// so the question-set file is written with its members in a fixed order.
// QJsonObject sorts its keys and cannot do that. Reading uses QJsonDocument.
class JsonValue;
using JsonArray = std::vector<JsonValue>;

class JsonObject
{
public:
    JsonObject &insert(const QString &key, JsonValue value);
    const std::vector<std::pair<QString, JsonValue>> &members() const { return m_members; }

private:
    std::vector<std::pair<QString, JsonValue>> m_members;
};

class JsonValue
{
public:
    JsonValue(qint64 number) : m_value(number) {}
    JsonValue(const QString &text) : m_value(text) {}
    JsonValue(JsonArray array) : m_value(std::move(array)) {}
    JsonValue(JsonObject object) : m_value(std::move(object)) {}

    const std::variant<qint64, QString, JsonArray, JsonObject> &value() const { return m_value; }

private:
    std::variant<qint64, QString, JsonArray, JsonObject> m_value;
};

// Compact UTF-8 text without spaces or line breaks, escaped as the file demands.
QByteArray toCompactJson(const JsonObject &object);
