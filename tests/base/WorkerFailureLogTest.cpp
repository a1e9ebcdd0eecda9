#include "ScopedTestLog.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Linking the companion's log connects it: what escapes a worker becomes a stamped record.
TEST(WorkerFailureLog, WhatEscapesAWorkerIsWrittenToTheInterfaceLog)
{
    ScopedTestLog log;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start("game watch",
                                 [](StopSignal&) { throw std::runtime_error("no process"); }));
    }
    EXPECT_NE(log.Text().find("worker game watch ended: no process\r\n"), std::string::npos)
        << log.Text();
}
