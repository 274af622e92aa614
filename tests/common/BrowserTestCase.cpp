/*
 * Starts one browser per test case, failing setup if it reports an error, and prints the page log
 * after each failed test.
 */
#include "BrowserTestCase.h"

#include <QTest>

void BrowserTestCase::initTestCase()
{
    mbrowser = std::make_unique<Chromium>();
    QVERIFY2(mbrowser->error().isEmpty(), qPrintable(mbrowser->error()));
}

void BrowserTestCase::cleanupTestCase()
{
    mbrowser.reset();
}

void BrowserTestCase::cleanup()
{
    if (QTest::currentTestFailed() && mbrowser)
        qWarning() << "page log:" << mbrowser->log;
}
