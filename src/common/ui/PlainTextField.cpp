/*
 * Filters what a paste or drop brings into the text box: only its plain text reaches
 * insertPlainText, without NUL characters and with overlong lines cut.
 */
#include "PlainTextField.h"

#include <QMimeData>

QString PlainTextField::insertedText(const QMimeData *source, qsizetype lineLimit)
{
    if (!source || !source->hasText())
        return {};
    QString text = source->text();
    text.remove(QChar(u'\0'));
    if (lineLimit <= 0)
        return text;
    QString cut;
    qsizetype lineLength = 0;
    for (const QChar c : std::as_const(text)) {
        const bool lineEnd = c == u'\n' || c == u'\r';
        // A CR or LF resets the count and is always kept; with lineLimit 3, "abcdef\nxy" becomes
        // "abc\nxy".
        lineLength = lineEnd ? 0 : lineLength + 1;
        if (lineLength <= lineLimit)
            cut += c;
    }
    return cut;
}

bool PlainTextField::canInsertFromMimeData(const QMimeData *source) const
{
    // Asked without a line limit: all that matters here is whether any text remains.
    return !isReadOnly() && !insertedText(source).isEmpty();
}

void PlainTextField::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    const QString text = insertedText(source, mlineLimit);
    if (!text.isEmpty())
        insertPlainText(text);
}
