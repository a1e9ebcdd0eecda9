// A usage reporter whose worker never starts, linked into a copy of the companion in place of the
// real one: nothing outside the process can make a thread fail to start, yet the main window must
// record that failure and go on without statistics.
#include "DataCollector.h"

CDataCollector::CDataCollector() = default;

CDataCollector::CDataCollector(Settings settings) : m_settings(std::move(settings)) {}

CDataCollector::~CDataCollector() = default;

bool CDataCollector::Start()
{
    return false;
}

int CDataCollector::AddFeature(int feature)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue.push_back(feature);
    return 1;
}

void CDataCollector::Stop()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue.clear();
}
