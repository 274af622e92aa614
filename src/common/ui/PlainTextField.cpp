#include "PlainTextField.h"

#include <QMimeData>

QString PlainTextField::insertedText(const QMimeData *source)
{
    if (!source || !source->hasText())
        return {};
    QString text = source->text();
    text.remove(QChar(u'\0'));
    return text;
}

bool PlainTextField::canInsertFromMimeData(const QMimeData *source) const
{
    return !isReadOnly() && !insertedText(source).isEmpty();
}

void PlainTextField::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    const QString text = insertedText(source);
    if (!text.isEmpty())
        insertPlainText(text);
}
