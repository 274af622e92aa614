#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reading and writing the comma-separated text that spreadsheets save.

struct CsvRow
{
    int line = 0; // 1-based line of the file where the row starts
    // The row's number as a spreadsheet shows it: rows of the file counted
    // from 1, empty ones included, a line break inside a cell not.
    int record = 0;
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
    // False (and no rows) for bytes that are not text: IncomingText::decode.
    bool isText = true;
};

// Decodes the text as IncomingText::decode does; detects the separator (';', ',' or tab) from the
// first rows; parses quoted fields with doubled quotes, separators and line breaks inside them;
// lines end in CRLF, LF or CR. Line breaks inside a quoted field are kept as they stand. Empty
// lines are skipped. A field's formula mark is taken off (withoutFormulaMark).
CsvTable readCsv(const QByteArray &bytes);

// A cell that begins with "=", "+", "-", "@", a tab or a carriage return is a
// formula to a spreadsheet, or a number with a sign ("+1" would come back as
// 1): such a cell is written with a leading apostrophe, which spreadsheets
// show as text. The numbers the export writes never begin so.
// A cell that begins with an apostrophe followed by one of those or by
// another apostrophe gets the mark too, so that taking exactly one
// apostrophe off such cells gives back every text as it was written.
bool needsFormulaMark(QStringView field);
QString withoutFormulaMark(const QString &field);

// One row as UTF-8 with `lineEnd`: a field is marked as above, and quoted
// (quotes doubled) when it holds the separator, a quote, a line break, or
// begins or ends with a space.
QByteArray writeCsvRow(const QStringList &fields, QChar separator = u';',
                       QByteArrayView lineEnd = "\r\n");
