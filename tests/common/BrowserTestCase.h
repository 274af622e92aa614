#pragma once

#include "Chromium.h"

#include <QObject>

#include <memory>

// A test case whose tests share one headless browser, started before the
// first test; a failed test shows what the pages wrote to their consoles.
class BrowserTestCase : public QObject
{
    Q_OBJECT

protected:
    Chromium &browser() { return *mbrowser; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

private:
    std::unique_ptr<Chromium> mbrowser;
};
