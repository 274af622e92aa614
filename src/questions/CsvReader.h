#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Reading and writing the comma-separated text that spreadsheets save.

struct CsvRow
{
    int line = 0; // 1-based line of the file where the row starts
    QStringList fields;
    // False when the file ended inside a quoted field: the last field then
    // holds everything up to the end and the row should not be trusted.
    bool complete = true;
};

struct CsvTable
{
    QList<CsvRow> rows;
    QChar separator;  // ';', ',' or '\t'
    QString encoding; // "UTF-8", "UTF-16LE", "UTF-16BE" or "windows-1252"
};

// Decodes UTF-8 (with or without BOM), UTF-16 with a BOM, or else Windows-1252;
// detects the separator (';', ',' or tab) from the first rows; parses quoted
// fields with doubled quotes, separators and line breaks inside them; lines
// end in CRLF, LF or CR. Line breaks inside a quoted field are kept as they
// stand. Empty lines are skipped.
CsvTable readCsv(const QByteArray &bytes);

// Decodes text as readCsv does; `encoding` receives the name of what was used.
QString decodeCsvText(const QByteArray &bytes, QString *encoding = nullptr);

// One row as UTF-8 with `lineEnd`: a field is quoted (quotes doubled) when it
// holds the separator, a quote, a line break, or begins or ends with a space.
QByteArray writeCsvRow(const QStringList &fields, QChar separator = u';',
                       QByteArrayView lineEnd = "\r\n");
