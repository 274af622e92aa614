#pragma once

#include "questions/App.h"

#include <QStringList>

// Stands in for the message boxes of the user interface: App hands it every
// text it would show the host, and it keeps them in order.
struct MessageRecorder
{
    App::MessageFunction function()
    {
        return [this](QObject *, const QString &text) { texts << text; };
    }
    QStringList texts;
};
