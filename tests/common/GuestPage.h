#pragma once

#include "Chromium.h"

#include <QString>
#include <QStringList>

// A JavaScript string literal of `text`.
inline QString jsString(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

// Types into the guests' page's fields as a guest would and presses
// "Absenden"; true once the page says the answers arrived.
inline bool answerOnPage(ChromiumPage &page, const QStringList &answers)
{
    for (int i = 0; i < answers.size(); ++i) {
        page.evaluate(QStringLiteral("(() => { const f = document.getElementById('answer%1'); "
                                     "f.focus(); f.value = %2; "
                                     "f.dispatchEvent(new Event('input')); })()")
                          .arg(QString::number(i), jsString(answers.at(i))));
    }
    page.evaluate(QStringLiteral("document.getElementById('status').textContent = ''"));
    return page.tap(QStringLiteral("#send")) &&
           page.waitFor(QStringLiteral("document.getElementById('status').textContent === "
                                       "'Danke! Deine Antworten sind angekommen.'"));
}
